#pragma once

// The boards of a room, one surface each, with the active one shown.

#include "ActivePaintBox.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace kovira::whiteboard {

struct AddBoardArgs {
    uint32_t creatorID = 0;
    int32_t index = 0;
    QString text;
    int32_t width = 0;
    int32_t height = 0;
    bool hasBGImage = false;
    QImage backgroundImage;
    QColor color = Qt::white;
    bool setActive = false;
    bool boardLoaded = false;
    uint32_t presentationID = 0;
    int32_t slideNo = 0;
    bool markupVisible = true;
    bool enablePencilWidth = false;
    bool enableSmoothing = true;
    int32_t imgType = 0;
};

class TXKoviraWhiteBoards {
public:
    TXKoviraWhiteBoards(uint32_t roomID, uint32_t userID, QWidget* holder, QString tempFolder, uint32_t ownUID);
    ~TXKoviraWhiteBoards();

    // The surface for args.index, created when missing (newBoardCreated says which).
    TActivePaintBox* AddBoard(const AddBoardArgs& args, bool& newBoardCreated);
    TActivePaintBox* GetBoardIndex(int32_t index) const;
    TActivePaintBox* GetBoardByPresentationIdSlideNo(uint32_t presentationID, int32_t slideNo) const;
    TActivePaintBox* ActiveBoard() const { return FActiveBoard; }
    void SetActiveBoard(TActivePaintBox* board);
    int Count() const { return int(FBoardList.size()); }
    TActivePaintBox* FirstBoard() const { return FBoardList.empty() ? nullptr : FBoardList.front().get(); }
    TActivePaintBox* Board(int i) const { return FBoardList[size_t(i)].get(); }
    uint32_t RoomId() const { return FRoomID; }
    TPaintTyp ActiveObjectType() const;

    void RemoveBoard(TActivePaintBox* board);
    void RemoveBoardByIndex(int32_t index);
    void RemoveAllBoards();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool ScaleAll() const { return FScale; }
    void SetScaleAll(bool value);
    int32_t PointerIndexAll() const { return FPointerIndexAll; }
    void SetPointerIndexAll(int32_t value);
    void SetPencilWidthState(bool enabled);
    void SetSmooting(bool enabled);
    void SetOwnUID(uint32_t uid) { ownUID_ = uid; }

    // One file per board in list order, named "<i> <title>.<ext>" in folder.
    // Returns the files written.
    QStringList SaveAllBoards(const QString& folder, int32_t imageType);

private:
    mutable std::recursive_mutex _lock;
    std::vector<std::unique_ptr<TActivePaintBox>> FBoardList;
    uint32_t FRoomID;
    uint32_t FUserID;
    QWidget* FHolder;
    TActivePaintBox* FActiveBoard = nullptr;
    bool FScale = true;
    bool FReadOnly = false;
    int32_t FPointerIndexAll = 0;
    QString tempFolder_;
    uint32_t ownUID_;
};

// A board title made safe as part of a file name: no path separators, no
// dots (so no "..") and no control characters; at most 100 characters and
// short enough in bytes to fit a file name.
QString BoardFileTitle(const QString& title);

} // namespace kovira::whiteboard
