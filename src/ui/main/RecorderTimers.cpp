/*
 * Drives the record and pause buttons from clicks and from the recorder states the server reports.
 * Clicks only send requests, and the buttons get their final look when Apply handles the server's
 * answer. The reminder timer is started by ArmReminder and is stopped on its first tick. The blink
 * timer runs while the recording is paused, and StopBlinking stops it and settles the pause
 * button.
 */
#include "RecorderTimers.h"

#include "protocol/ResultMessages.h"
#include "session/TDM.h"
#include "ui/attendees/TKoviraImageButton.h"
#include "ui/dialogs/MessageDialog.h"

namespace kovira {

namespace {
const QColor kPanelGrey(0x80, 0x80, 0x80);
const QColor kPausedOrange(0xFF, 0x66, 0x33);
} // namespace

RecorderControls::RecorderControls(TDM& dm, TKoviraImageButton& recorder, TKoviraImageButton& pause,
                                   QWidget* dialogParent)
    : dm_(dm), recorder_(recorder), pause_(pause), dialogParent_(dialogParent) {
    // The reminder comes 20 s after arming.
    tmrRecReminder.setInterval(20000);
    tmrRecPaused.setInterval(1000);
    connect(&tmrRecReminder, &QTimer::timeout, this, &RecorderControls::ReminderTick);
    // Toggling visibility every second makes the pause button blink in a two-second cycle.
    connect(&tmrRecPaused, &QTimer::timeout, this, [this] { pause_.setVisible(pause_.isHidden()); });
}

bool RecorderControls::ReminderWanted() const {
    return dm_.Settings.glb_ShowRecordingReminder && dm_.HasModeratorRights() && dm_.RoomHdr.AllowRecordings;
}

void RecorderControls::ArmReminder() {
    if (dm_.ABrowserMode == 0 && ReminderWanted()) tmrRecReminder.start();
}

void RecorderControls::ReminderTick() {
    // The timer repeats, so it is stopped first. Otherwise the modal question below would be asked
    // again every 20 s while it waits for an answer.
    tmrRecReminder.stop();
    // The user may have become a participant, or changed the setting, since.
    if (!ReminderWanted()) return;
    if (ui::ShowMsgDlg("This is a reminder to record your live session if you have not already done so.\r\n\r\n"
                       "Would you like to start recording?",
                       ui::mtInformation, ui::mbYes | ui::mbNo, dialogParent_) == ui::mrYes)
        dm_.Send_StartRecorder(dm_.Settings.glb_RecordingUserName);
}

void RecorderControls::RecorderClicked() {
    // While recording, a click asks the server to stop, and the button is shown unselected at
    // once.
    if (dm_.FRecording) {
        recorder_.SetSelected(false);
        dm_.Send_StopRecorder();
        return;
    }
    // A recording started by hand makes the reminder pointless.
    tmrRecReminder.stop();
    recorder_.SetSelected(true);
    dm_.Send_StartRecorder(dm_.Settings.glb_RecordingUserName);
}

void RecorderControls::PauseClicked() { dm_.Send_PauseRecorder(); }

void RecorderControls::StopBlinking(bool pauseVisible) {
    tmrRecPaused.stop();
    pause_.SetSelected(false);
    pause_.setVisible(pauseVisible);
}

void RecorderControls::Apply(int state, int result) {
    // The server tells the whole room when the recorder changes; only those
    // who may record have the buttons to show it.
    if (recorder_.isHidden()) return;
    // Values outside the enum match no case and change nothing.
    switch (static_cast<RecorderEvent>(state)) {
    case RecorderEvent::Started:
        recorder_.SetSelected(true);
        ui::ShowMessagePanel("Now recording your live session.", kPanelGrey, 5000);
        // The pause button becomes visible and steady, so a moderator can pause from now on.
        StopBlinking(true);
        break;
    case RecorderEvent::StartFailed:
        recorder_.SetSelected(false);
        ui::ShowMsgDlg(QString("The recording has failed to start! %1\r\nError description is: \r\n%2")
                           .arg(result)
                           .arg(QString::fromStdString(ResultText(result))),
                       ui::mtError, ui::mbOK, dialogParent_);
        // A failed start leaves the pause button hidden.
        StopBlinking(false);
        break;
    case RecorderEvent::Stopped:
        ui::ShowMessagePanel("Recorder stopped. Your recording will soon be availabe in your Kovira LMS Resource "
                             "Library.",
                             kPanelGrey, 5000);
        // Both a stop and a failed stop end with the record button unselected and the pause button
        // hidden.
        [[fallthrough]];
    case RecorderEvent::StopFailed:
        recorder_.SetSelected(false);
        StopBlinking(false);
        break;
    case RecorderEvent::PauseToggled:
        // The selection flips on each report, so pause and resume alternate.
        pause_.SetSelected(!pause_.Selected());
        if (pause_.Selected()) {
            tmrRecPaused.start();
            ui::ShowMessagePanel("Recorder is Paused.", kPausedOrange, 5000);
        } else {
            // Resumed during the hidden half of a blink: the button comes back.
            StopBlinking(true);
        }
        break;
    }
}

} // namespace kovira
