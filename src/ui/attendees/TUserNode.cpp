/*
 * Holds one attendee row's state and its painted canvas. Each setter stores its value and repaints
 * the canvas. MoveToTop changes only the list's screen order, and SetMotionMask keeps the list's
 * hands, yes and no counters and the row's feedback picture in step with the node's mask.
 */
#include "TUserNode.h"

#include "TKoviraUserList.h"

namespace kovira {

namespace {
// A motion value above this carries the server's hand number.
constexpr uint32_t kHandNumberBase = 1000;
} // namespace

TUserNode::TUserNode(uint32_t AUID, const QString& AName, TKoviraUserList& AUserList, QWidget* rowParent)
    : FUID(AUID), FName(AName), panel_(new TKoviraUserCanvas(*this, AUserList, rowParent)), UserList(AUserList) {}

TUserNode::~TUserNode() { delete panel_; }

void TUserNode::Repaint() { panel_->update(); }

void TUserNode::MoveToTop() {
    auto& order = UserList.rowOrder_;
    std::erase(order, this);
    // Only rowOrder_ changes; the node keeps its place in UserItems.
    order.insert(order.begin(), this);
    UserList.LayoutRows();
}

void TUserNode::SetMicrophoneStatus(uint8_t value) { FMicrophoneStatus = value; Repaint(); }
void TUserNode::SetCameraStatus(uint8_t value) { FCameraStatus = value; Repaint(); }
void TUserNode::SetOnlineStatus(TUserOnlineStatus value) { FUserOnlineStatus = value; Repaint(); }
void TUserNode::SetUserType(uint8_t value) { FUserType = value; Repaint(); }
void TUserNode::SetTypingStatus(int value) { FTypingStatus = value; Repaint(); }
void TUserNode::SetAppShareStatus(int value) { FAppShareSatus = value; Repaint(); }
void TUserNode::SetReady(bool value) { FReady = value; Repaint(); }
void TUserNode::SetUserName(const QString& value) { FName = value; Repaint(); }
void TUserNode::SetSelected(bool value) { FSelected = value; Repaint(); }

void TUserNode::SetMotionIndex(int value) {
    // Negative numbers are stored as 0, which hides the hand number.
    FMotionIndex = value < 0 ? 0 : value;
    Repaint();
}

void TUserNode::SetMotionMask(uint32_t value) {
    // The old mask's counts are removed first, so each case only adds; with two hands already
    // raised, a new hand gets number 3.
    UserList.SubtractCounts(FMotionMask);
    FMotionMask = value;
    switch (value) {
    case kMotionHandBit:
        FMotionImageIndex = kMotionHandUp;
        SetMotionIndex(++UserList.FHandsCount);
        break;
    case kMotionSmileBit: FMotionImageIndex = kMotionSmile; break;
    case kMotionClapBit: FMotionImageIndex = kMotionApplause; break;
    case kMotionYesBit:
        FMotionImageIndex = kMotionYes;
        ++UserList.FPositiveCount;
        break;
    case kMotionNoBit:
        FMotionImageIndex = kMotionNo;
        ++UserList.FNegativeCount;
        break;
    default:
        // Example: 1004 shows a raised hand numbered 4 and stores the plain hand bit, counted
        // once.
        if (value > kHandNumberBase) {
            FMotionImageIndex = kMotionHandUp;
            ++UserList.FHandsCount;
            FMotionMask = kMotionHandBit;
            SetMotionIndex(static_cast<int>(value - kHandNumberBase));
        } else {
            // Several feedbacks at once show the user picture, yet each one still counts.
            FMotionImageIndex = kMotionNone;
            // A combined mask adds one to each counter whose bit it carries; a mask of 0 adds
            // nothing and leaves the user picture.
            UserList.AddCounts(value);
        }
    }
    Repaint();
}

} // namespace kovira
