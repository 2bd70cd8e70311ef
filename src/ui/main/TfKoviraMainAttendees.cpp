// Clicks on the marks of the attendee list: the microphone mark is the
// moderator's switch for that attendee's microphone, the motion mark opens
// the attendee's menu.
#include "TfKoviraMain.h"
#include "ui/dialogs/MessageDialog.h"

#include <QCursor>

namespace kovira {

void TfKoviraMain::WireAttendeeListEvents() {
    lvUsers_->OnMikeImageClick = [this](TUserNode* node) { OnMikeIconClick(*node); };
    lvUsers_->OnMotionImageClick = [this](TUserNode* node) { OnMotionIconClick(*node); };
}

void TfKoviraMain::OnMikeIconClick(TUserNode& node) {
    if (dm_.ABrowserMode != 0 || !dm_.HasModeratorRights()) return;
    const uint32_t uid = node.UID();
    switch (node.MicrophoneStatus()) {
    case msRequesting:
    case msForbidden: dm_.GiveBanVoiceBoard(true, true, uid); break;
    case msGranted: dm_.GiveBanVoiceBoard(false, true, uid); break;
    case msSpeaking:
        if (uid != dm_.ClientRec.UID &&
            ui::ShowMsgDlg("This participant is currently using the microphone. \r\nDo you want to disable his/her "
                           "microphone?",
                           ui::mtWarning, ui::mbYes | ui::mbNo, this) == ui::mrYes)
            dm_.GiveBanVoiceBoard(false, true, uid);
        break;
    default: break;
    }
}

void TfKoviraMain::OnMotionIconClick(TUserNode& node) {
    if (dm_.ABrowserMode != 0 || dm_.ClientRec.UserTypeID == 0) return;
    // A shown motion is cleared with the motion tools, which this program does not have yet.
    if (node.MotionMask() != 0) return;
    if (QMenu* menu = lvUsers_->UserMenu()) menu->popup(QCursor::pos());
}

} // namespace kovira
