// The classroom window's live audio: the microphone button and its level
// bar, the reconnect button, the voice connection's start and its reports.

#include "TfKoviraMain.h"

#include "ClassroomSettingsHost.h"
#include "ToolbarPictures.h"
#include "audio/PulseAudio.h"
#include "protocol/ResultMessages.h"
#include "session/WindowMessage.h"
#include "ui/dialogs/MessageDialog.h"

#include <algorithm>
#include <cmath>

namespace kovira {

namespace {

// The widest the microphone level bar may grow, in pixels. ShowMicLevel clamps its scaled width to
// this.
constexpr int kMicLevelWidth = 48;

// These values arrive as the wParam of wm::VoiceStatus. ShowAudioState compares them with asUp, so
// every value above asUp counts as a failure.
enum AudioState {
    asUp = 0,
    asSendFailed = 1,
    asKeepaliveFailed = 2,
    asEnded = 3,
    asEngineFailed = 4,
    asConnectFailed = 5,
    asMicrophoneFailed = 6,
};

} // namespace

// The reconnect button starts hidden. The level bar starts zero wide and 2 pixels high, raised
// above its toolbar siblings. The ping timer's handler dereferences audio_, so the backend is
// installed here before SetAudioKeepalive can start that timer.
void TfKoviraMain::BuildAudioControls(QWidget* toolbar) {
    ibtnReconnectAudio_ = ImageButton(toolbar, static_cast<int>(ToolbarPicture::Reconnect), "Reconnect", 0);
    ibtnReconnectAudio_->hide();
    micVolume_ = new QWidget(toolbar);
    micVolume_->setGeometry(0, 0, 0, 2);
    micVolume_->setStyleSheet("background: red");
    micVolume_->raise();
    connect(ibtnMic_, &TKoviraImageButton::clicked, this, [this] {
        // Clicks do nothing while the session is disconnected or the button is disabled. Otherwise
        // the button's selected state decides whether the microphone goes off or on.
        if (!dm_.Connected() || ibtnMic_->Disabled()) return;
        if (ibtnMic_->Selected()) StopMyMic();
        else StartMyMic();
    });
    connect(ibtnReconnectAudio_, &TKoviraImageButton::clicked, this, &TfKoviraMain::ReconnectAudioClicked);
    connect(&tmrAudioPingPong_, &QTimer::timeout, this, [this] {
        // When no voice reader thread exists, the tick does nothing.
        if (TVoiceThread* voice = audio_->VoiceReaderThread()) voice->SendPingPong();
    });
    SetAudioBackend(std::make_unique<PulseAudioBackend>());
}

// The old session is destroyed before the backend it was built on is replaced. The new session's
// system lines go to the chat as system entries, and its beeps go to dm_.OnBeep only when that is
// set.
void TfKoviraMain::SetAudioBackend(std::unique_ptr<AudioBackend> backend) {
    audio_.reset();
    audioBackend_ = std::move(backend);
    audio_ = std::make_unique<AudioSession>(dm_, *audioBackend_);
    audio_->SystemLine = [this](const std::string& title, const std::string& text, uint32_t color) {
        chatView_->AddChatEntry({title, ChatStyle::System, text, {}, true, color});
    };
    audio_->Beep = [this](int hertz, int milliseconds) {
        if (dm_.OnBeep) dm_.OnBeep(hertz, milliseconds);
    };
}

// Current settings are copied before the restart, and any running reader is stopped first, so only
// one reader runs, using the new values.
void TfKoviraMain::StartVoice() {
    audio_->Settings = VoiceSettingsOf(dm_.Settings);
    audio_->StopVoiceReader();
    audio_->StartVoiceReader(dm_.RemoteHost, dm_.RemotePort, dm_.ClientRec.UID, dm_.LoginPassword(),
                             dm_.ClientRec.RoomIndex);
}

void TfKoviraMain::StartMyMic() {
    audio_->SwitchMicrophoneOn();
    ibtnMic_->SetSelected(true);
}

void TfKoviraMain::StopMyMic() {
    audio_->SwitchMicrophoneOff();
    ibtnMic_->SetSelected(false);
}

// Ignored in player mode. A nonzero connection status triggers a full reconnect; otherwise only
// the audio reconnects, with refreshed settings.
void TfKoviraMain::ReconnectAudioClicked() {
    if (dm_.ABrowserMode != 0) return;
    if (dm_.pblCOnnectionStatus != 0) dm_.Reconnect();
    else {
        audio_->Settings = VoiceSettingsOf(dm_.Settings);
        audio_->ReconnectAudio();
    }
}

// The reconnect button shows for failure states outside player mode, and the microphone button
// shows exactly when it does not. A failure also releases the speaking channel. The user's own
// node is reset to not speaking, and dialogs are skipped during the audio test. For example, state
// 5 with code 12 posts a connection status notice and shows code 12 with ResultText's description.
void TfKoviraMain::ShowAudioState(int state, int code) {
    dm_.pblAudioStatus = state;
    const bool player = dm_.ABrowserMode != 0;
    ibtnReconnectAudio_->setVisible(state > asUp && !player);
    ibtnMic_->setVisible(!ibtnReconnectAudio_->isVisible());
    if (state > asUp && !player) audio_->ForceReleaseSpeakingChannel();
    ShowCurrentSpeaker(dm_.ClientRec.UID, 0);
    SetMicImage(msGranted);
    if (dm_.InAudioTest) return;
    switch (state) {
    case asEngineFailed: {
        const QString text = QString("Failed to initialize your audio. The code returned was %1.\r\n"
                                     "This may be due to a problem in your audio devices.\r\n\r\n"
                                     "Please try one of the following:\r\n\r\n"
                                     "  Click Yes to run the Audio and Sound Check, or\r\n\r\n"
                                     "  Click No to try again, or\r\n\r\n"
                                     "  Click Cancel to continue without sound.")
                                 .arg(code);
        // The audio check is not in this version: Yes and Cancel both go on without sound.
        if (ui::ShowMsgDlg(text, ui::mtWarning, ui::mbYes | ui::mbNo | ui::mbCancel, this) == ui::mrNo)
            dm_.Reconnect();
        break;
    }
    case asConnectFailed:
        PostWindowMessage(this, wm::ConnectionStatus, 6, 0);
        ui::ShowMsgDlg(QString("The audio communication has failed. The error code returned is [%1].\r\n\r\n%2\r\n\r\n"
                               "Please wait for a few seconds and try again.")
                           .arg(code)
                           .arg(QString::fromStdString(ResultText(code))),
                       ui::mtError, ui::mbOK, this);
        break;
    case asMicrophoneFailed:
        ui::ShowMsgDlg(QString("Failed to initialize your microphone. The code returned was %1.\r\n\r\n"
                               "Click Yes to run the Audio Setup and try configure your microphone. \r\n"
                               "To continue without a microphone click No. You should still be able to hear sound \r\n"
                               "but you will not be able to speak.")
                           .arg(code),
                       ui::mtWarning, ui::mbYes | ui::mbNo, this);
        break;
    default: break;
    }
}

// Stopping first lets a new interval replace the old one. The interval is floored at 1 ms, so an
// interval of 0 runs every millisecond.
void TfKoviraMain::SetAudioKeepalive(bool on, int intervalMs) {
    tmrAudioPingPong_.stop();
    if (!on) return;
    tmrAudioPingPong_.setInterval(std::max(intervalMs, 1));
    tmrAudioPingPong_.start();
}

// Levels from 0 to 32767 map to 0 to 47 pixels. For example, 16384 times 47 over 32767 is about
// 23.5, which rounds to 24. Negative levels and an inactive input give a zero width.
void TfKoviraMain::ShowMicLevel(int level, bool active) {
    int width = 0;
    if (active) width = std::min(static_cast<int>(std::lround(level * 47.0 / 32767.0)), kMicLevelWidth);
    micVolume_->resize(std::max(width, 0), micVolume_->height());
}

// Returns true for messages handled here and false for the caller to handle. Output level and
// output drop notices are consumed without action.
bool TfKoviraMain::HandleAudioMessage(int message, qintptr wParam, qintptr lParam) {
    switch (message) {
    case wm::SpeakRefused:
        ibtnMic_->SetSelected(false);
        ui::ShowMsgDlg(QString::fromStdString(ResultText(static_cast<int>(lParam))), ui::mtError, ui::mbOK, this);
        return true;
    case wm::VoiceStatus: ShowAudioState(static_cast<int>(wParam), static_cast<int>(lParam)); return true;
    // A wParam of 1 starts the keepalive with lParam as its interval in milliseconds; any other
    // value stops it.
    case wm::AudioDeviceState: SetAudioKeepalive(wParam == 1, static_cast<int>(lParam)); return true;
    case wm::AudioLevelIn: ShowMicLevel(static_cast<int>(wParam), lParam != 0); return true;
    case wm::AudioLevelOut:
    case wm::AudioOutputDropped: return true;
    default: return false;
    }
}

} // namespace kovira
