/*
 * Carries settings changes into the running session. The talker count goes through the audio
 * session, voice processing goes to the live voice thread, and questions are asked as Yes/No
 * boxes.
 */
#include "ClassroomSettingsHost.h"

#include "ui/dialogs/MessageDialog.h"

namespace kovira {

AudioSettings VoiceSettingsOf(const SessionSettings& s) {
    AudioSettings audio;
    audio.glb_UseAudioCatchup = s.glb_UseAudioCatchup;
    audio.glb_Denoise = s.glb_Denoise;
    audio.glb_AGC = s.glb_AGC;
    audio.glb_UseEchoCanceller = s.glb_UseEchoCanceller;
    audio.glb_EchoTailLength = s.glb_EchoTailLength;
    // Devices are kept as ID and name pairs.
    audio.glb_AudioInDevice = {s.glb_AudioInDeviceID, s.glb_AudioInDeviceName};
    audio.glb_AudioOutDevice = {s.glb_AudioOutDeviceID, s.glb_AudioOutDeviceName};
    return audio;
}

void ClassroomSettingsHost::ApplyVoiceSettings(const SessionSettings& settings) {
    audio_.Settings = VoiceSettingsOf(settings);
    // Only AGC, denoise and catch-up reach a running voice thread; everything else is only stored
    // in audio_.Settings.
    if (TVoiceThread* voice = audio_.VoiceReaderThread()) {
        voice->SetAGC(settings.glb_AGC);
        voice->SetDenoise(settings.glb_Denoise);
        voice->SetUseAudioCatchup(settings.glb_UseAudioCatchup);
    }
}

void ClassroomSettingsHost::ReconnectAudio() {
    // Outside a session nothing is reconnected.
    if (dm_.InSession) audio_.ReconnectAudio();
}

bool ClassroomSettingsHost::Confirm(const QString& question) {
    // Only Yes counts; No or closing the box gives false.
    return ui::ShowMsgDlg(question, ui::mtConfirmation, ui::mbYes | ui::mbNo, window_) == ui::mrYes;
}

} // namespace kovira
