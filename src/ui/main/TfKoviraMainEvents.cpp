// What the classroom window does with the session's notices: speakers,
// cameras, moderator changes, the attendee set, the connection, the end of a
// room entry, and the layout for playing a recording.
#include "TfKoviraMain.h"
#include "ui/attendees/AttendeeNodeSync.h"
#include "ui/dialogs/MessageDialog.h"

namespace kovira {

// Works only when the UID has both an attendee record and a list node. Status 1 marks the attendee
// as speaking and moves the node to the top. Status 0 restores granted or forbidden, and player
// mode always shows granted. Other statuses change nothing.
void TfKoviraMain::ShowCurrentSpeaker(uint32_t AUID, uint16_t AStatus) {
    Attendee* attendee = dm_.Attendees.Find(AUID);
    TUserNode* node = lvUsers_->ItemByUID(AUID);
    if (!attendee || !node) return;
    if (AStatus == 1) {
        attendee->microphone = msSpeaking;
        node->SetMicrophoneStatus(msSpeaking);
        node->MoveToTop();
    } else if (AStatus == 0) {
        attendee->microphone = dm_.ABrowserMode != 0 || attendee->maySpeak ? msGranted : msForbidden;
        node->SetMicrophoneStatus(attendee->microphone);
    }
}

// Hides the controls for taking part live, drops the attendee list's popup menu, and restacks the
// three view buttons at 48-pixel steps from the top.
void TfKoviraMain::HideNonPlayerItems() {
    for (QWidget* item : std::initializer_list<QWidget*>{ibtnMic_, ibtnVideo_, ibtnRecorder_, ibtnPauseRecorder_,
                                                        ibtnPolling_, pnlMessageSender_, ibtnUserSettings_,
                                                        ibtnReconnectAudio_})
        item->hide();
    lvUsers_->SetPopupMenu(nullptr);
    ibtnWhiteboard_->move(0, 0);
    ibtnScreenShare_->move(0, 48);
    ibtnBrowser_->move(0, 96);
}

void TfKoviraMain::OnAttendeesChanged(qintptr wParam, qintptr lParam) {
    RefreshAttendees();
    // A cleared motion takes the attendee's hand number with it.
    if (wParam == 0 && lParam != 0)
        if (TUserNode* node = lvUsers_->ItemByUID(static_cast<uint32_t>(lParam))) node->SetMotionIndex(0);
}

// Unknown UIDs are ignored. The camera state is stored even when the attendee has no list node.
// Everyone gets the chat line, but the pop-up panel appears only for other attendees' cameras.
void TfKoviraMain::OnCameraNotice(uint32_t uid, bool started) {
    Attendee* attendee = dm_.Attendees.Find(uid);
    if (!attendee) return;
    attendee->camera = started ? csBroadcast : csNone;
    if (TUserNode* node = lvUsers_->ItemByUID(uid)) node->SetCameraStatus(attendee->camera);
    if (!started) {
        SystemLine(attendee->name + " - webcam stopped.");
        return;
    }
    SystemLine(attendee->name + " started a webcam. To watch the user's video stream click on the small camera image "
                                "next to the person's name.");
    if (uid != dm_.ClientRec.UID)
        ui::ShowMessagePanel(QString::fromStdString(attendee->name) +
                                 " started a webcam. Click the small cam icon next to the name to watch the stream.",
                             QColor(0x4C, 0x4C, 0x4C), 2000);
}

// Any known attendee's change refreshes the list. Only the user's own change updates the toolbar
// and menus, with rights granted from kUserTypeModerator up. The recorder button also needs a room
// that allows recordings and must not be in player mode.
void TfKoviraMain::OnModeratorStatus(uint32_t uid, int32_t status) {
    if (!dm_.Attendees.Find(uid)) return;
    dm_.ApplyModeratorStatus(uid, status);
    RefreshAttendees();
    if (uid != dm_.ClientRec.UID) return;
    const bool granted = status >= kUserTypeModerator;
    const bool player = dm_.ABrowserMode != 0;
    if (const Attendee* own = dm_.Attendees.Find(uid)) SetMicImage(own->microphone);
    ibtnVideo_->SetDisabled(true); // the camera is not part of this program yet
    ibtnRecorder_->setVisible(granted && dm_.RoomHdr.AllowRecordings && !player);
    ibtnPolling_->setVisible(granted);
    miChatPermissions_->menuAction()->setVisible(granted);
    miNotesPermissions_->menuAction()->setVisible(granted);
}

// The status is always stored. Only kReaderEnded adds the lost-connection line, beeps at 700 Hz
// for 30 ms, and stops the voice reader.
void TfKoviraMain::OnConnectionStatus(qintptr state) {
    dm_.pblCOnnectionStatus = static_cast<int32_t>(state);
    if (state != kReaderEnded) return;
    // Shown even when system lines are hidden: the user has to act on it.
    chatView_->AddChatEntry({"System", ChatStyle::System,
                             "Your connection was lost. Please, try to reconnect using the Reconnect button. [Code:1]",
                             {}, true, kChatGrey});
    if (dm_.OnBeep) dm_.OnBeep(700, 30);
    audio_->StopVoiceReader();
}

// The permission menus follow HasModeratorRights. The polling button is also hidden in player
// mode. The recording reminder is armed after every room entry.
void TfKoviraMain::FinishRoomEntry() {
    const bool moderator = dm_.HasModeratorRights();
    miChatPermissions_->menuAction()->setVisible(moderator);
    miNotesPermissions_->menuAction()->setVisible(moderator);
    ibtnPolling_->setVisible(moderator && dm_.ABrowserMode == 0);
    recorderControls_->ArmReminder();
}

} // namespace kovira
