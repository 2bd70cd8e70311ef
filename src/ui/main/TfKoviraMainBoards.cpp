// The classroom window's part in the whiteboard: it embeds the whiteboard
// window in the main area once a room is entered and keeps its rights current.
#include "TfKoviraMain.h"

#include "whiteboard/window/TfrmXBoard.h"

#include <QLabel>
#include <QLayout>

namespace kovira {

void TfKoviraMain::InitBoards(QWidget* mainArea) {
    pBH_ = mainArea;
    connect(ibtnWhiteboard_, &TKoviraImageButton::clicked, this, &TfKoviraMain::WhiteboardClicked);
}

// Runs at every room entry, before the room's boards are asked for: the
// boards of an earlier room go, and the window exists to receive the new ones.
void TfKoviraMain::EnterBoards() {
    if (xBoard_ == nullptr) {
        xBoard_ = new whiteboard::TfrmXBoard(dm_, pBH_);
        xBoard_->Session().OnBoardView = [this](int32_t view) { SetBoardView(view); };
        for (QLabel* caption : pBH_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) caption->hide();
        pBH_->layout()->setContentsMargins(0, 0, 0, 0);
        pBH_->layout()->addWidget(xBoard_);
        SetBoardView(0);
    }
    xBoard_->RemoveAllBoards();
    xBoard_->Session().CurrentBoardIndex = 0;
}

void TfKoviraMain::UpdateBoardAccess() {
    if (xBoard_ != nullptr) xBoard_->UpdateBoardAccess();
}

void TfKoviraMain::SetBoardView(int view) {
    if (view < 0 || view > 2) return;
    if (xBoard_ != nullptr) xBoard_->setVisible(view == 0);
    ibtnWhiteboard_->SetSelected(view == 0);
    ibtnBrowser_->SetSelected(view == 1);
    ibtnScreenShare_->SetSelected(view == 2);
}

void TfKoviraMain::WhiteboardClicked() {
    SetBoardView(0);
    const bool leads = dm_.ClientRec.E_EnrollStatusID >= kUserTypeModerator || dm_.HasModeratorRights();
    if (leads && dm_.ABrowserMode == 0 && xBoard_ != nullptr) xBoard_->Session().ForceBoardView(0);
}

} // namespace kovira
