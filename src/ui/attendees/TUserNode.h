/*
 * Holds one attendee's state for the attendee list and pairs it with a TKoviraUserCanvas row that
 * paints it. The canvas keeps references to its node and to the list, so the row reads the node's
 * getters whenever it repaints. Feedback marks are stored as bits in one motion mask, and the
 * current motion picture is kept separately as an index. The permission flags and the session
 * record are public fields that the list's owner writes directly.
 */
#pragma once

// One attendee of the attendee list and its painted row. Every setter
// stores its value and repaints the row.

#include "protocol/Records.h"

#include <QString>
#include <QWidget>

#include <cstdint>

namespace kovira {

class TKoviraUserList;
class TUserNode;

// The values are spelled out so the status keeps its number when it is stored or compared as an
// integer.
enum TUserOnlineStatus { usOnline = 0, usAway = 1, usBusy = 2 };

// Motion pictures by their index in the program's picture list.
constexpr int kMotionNone = -1;
constexpr int kMotionHandUp = 33;
constexpr int kMotionYes = 35;
constexpr int kMotionSmile = 36;
constexpr int kMotionApplause = 37;
constexpr int kMotionNo = 38;

// Feedback bits of a motion mask.
constexpr uint32_t kMotionHandBit = 1;
// Each bit is a distinct power of two, so one mask can carry several marks at once; a mask of 5
// means both the hand and the clap are set.
constexpr uint32_t kMotionSmileBit = 2;
constexpr uint32_t kMotionClapBit = 4;
constexpr uint32_t kMotionYesBit = 8;
constexpr uint32_t kMotionNoBit = 16;

constexpr int kUserRowHeight = 38;

// The row: paints the node, selects it on a press and reports its marks.
class TKoviraUserCanvas : public QWidget {
public:
    // Only references are kept, so the node and the list must outlive the row.
    TKoviraUserCanvas(TUserNode& node, TKoviraUserList& list, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void PaintMarks(class QPainter& painter);
    void PaintMotion(class QPainter& painter);

    TUserNode& FUserNode;
    TKoviraUserList& FUserList;
};

class TUserNode {
public:
    TUserNode(uint32_t AUID, const QString& AName, TKoviraUserList& AUserList, QWidget* rowParent);
    ~TUserNode();
    // Copying is disabled because a copy would share the same row pointer and list reference as
    // the original node.
    TUserNode(const TUserNode&) = delete;
    TUserNode& operator=(const TUserNode&) = delete;

    void MoveToTop();
    void SetMicrophoneStatus(uint8_t value);
    void SetCameraStatus(uint8_t value);
    void SetOnlineStatus(TUserOnlineStatus value);
    void SetUserType(uint8_t value);
    void SetTypingStatus(int value);
    void SetAppShareStatus(int value);
    void SetReady(bool value);
    void SetUserName(const QString& value);
    void SetMotionIndex(int value);
    void SetMotionMask(uint32_t value);
    void SetSelected(bool value);

    // Each getter tests one bit of FMotionMask; with a mask of 12, GetPositive and GetClap are
    // true and the other three are false.
    bool GetHand() const { return FMotionMask & kMotionHandBit; }
    bool GetSmile() const { return FMotionMask & kMotionSmileBit; }
    bool GetClap() const { return FMotionMask & kMotionClapBit; }
    bool GetPositive() const { return FMotionMask & kMotionYesBit; }
    bool GetNegative() const { return FMotionMask & kMotionNoBit; }

    uint32_t UID() const { return FUID; }
    const QString& Name() const { return FName; }
    uint8_t UserType() const { return FUserType; }
    int MotionIndex() const { return FMotionIndex; }
    int MotionImageIndex() const { return FMotionImageIndex; }
    bool IsSelected() const { return FSelected; }
    uint8_t MicrophoneStatus() const { return FMicrophoneStatus; }
    TUserOnlineStatus OnlineStatus() const { return FUserOnlineStatus; }
    uint8_t CameraStatus() const { return FCameraStatus; }
    int AppShareStatus() const { return FAppShareSatus; }
    int TypingStatus() const { return FTypingStatus; }
    bool Ready() const { return FReady; }
    uint32_t MotionMask() const { return FMotionMask; }
    TKoviraUserCanvas* Panel() const { return panel_; }

    // The attendee's record; owned by the session module.
    const TClientInfo* Data = nullptr;
    // These flags have no setter, so changing them does not repaint the row.
    bool VoiceAllowed = false;
    bool AppShareAllowed = false;
    bool BoardAllowed = false;
    bool VideoAllowed = false;

private:
    void Repaint();

    uint32_t FUID;
    QString FName;
    uint8_t FUserType = utParticipant;
    // The row painted for this node, returned by Panel().
    TKoviraUserCanvas* panel_;
    // Starts at 0, while the motion image index starts at kMotionNone; the two are set
    // independently.
    int FMotionIndex = 0;
    bool FSelected = false;
    uint8_t FMicrophoneStatus = msNone;
    TUserOnlineStatus FUserOnlineStatus = usOnline;
    uint8_t FCameraStatus = csNone;
    int FMotionImageIndex = kMotionNone;
    int FAppShareSatus = 0;
    int FTypingStatus = 0;
    bool FReady = false;
    TKoviraUserList& UserList;
    uint32_t FMotionMask = 0;
};

} // namespace kovira
