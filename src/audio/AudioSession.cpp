/*
 * Connects the session's speaking-channel and audio commands to the voice thread. The constructor
 * registers one handler per command ID with the session module, and the destructor stops the voice
 * thread and clears those handlers. Switching the microphone on only asks the server for the
 * speaking channel: capture is activated when the server's answer for this UID has result 0, and
 * deactivated on refusal, on release or when switching off. A codec change stores the new codec
 * and rebuilds the voice thread after CodecChangeDelayMs, because StartVoiceReader reads its
 * configuration anew each time.
 */
#include "AudioSession.h"

#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"
#include "session/TDM.h"
#include "session/WindowMessage.h"

#include <QTimer>

#include <algorithm>

namespace kovira {
namespace {
// The result the obtain reply carries when no microphone is free, as the message below shows.
constexpr int32_t kNoFreeMicrophone = 54;
constexpr int kRefusalBeepHz = 700;
constexpr int kRefusalBeepMs = 30;
constexpr const char* kAudioTitle = "Audio";
} // namespace

// Handlers take no arguments; each reads the current command's header from dm_.CB and its data
// from dm_.Payload().
AudioSession::AudioSession(TDM& dm, AudioBackend& backend) : dm_(dm), backend_(backend) {
    dm_.RegisterHandler(cmd::ObtainSpeakingChannel, [this] { DoObtainSpeakingChannel(); });
    dm_.RegisterHandler(cmd::ReleaseSpeakingChannel, [this] { DoReleaseSpeakingChannel(); });
    dm_.RegisterHandler(cmd::UpdateMikes, [this] { DoUpdateMikes(); });
    dm_.RegisterHandler(cmd::UpdateAudioCodec, [this] { DoUpdateAudioCodec(); });
    dm_.RegisterHandler(cmd::GetRemotePorts, [this] { DoGetRemotePorts(); });
    dm_.RegisterHandler(cmd::RemoteAudioStatus, [this] { DoRemoteAudioStatus(); });
}

AudioSession::~AudioSession() {
    StopVoiceReader();
    // The session module outlives us: its commands must not reach a freed object.
    for (uint16_t id : {cmd::ObtainSpeakingChannel, cmd::ReleaseSpeakingChannel, cmd::UpdateMikes,
                        cmd::UpdateAudioCodec, cmd::GetRemotePorts, cmd::RemoteAudioStatus})
        dm_.RegisterHandler(id, {});
}

// ---------------------------------------------------------------- voice reader

int AudioSession::StartVoiceReader(const std::string& remoteHost, int32_t remotePort, uint32_t,
                                   const std::string& password, int32_t) {
    // The whole configuration is copied from the session module and Settings at start, so later
    // changes apply only at the next start, e.g. through ReconnectAudio.
    try {
        VoiceThreadConfig config;
        config.codecId = dm_.AudioCodecID;
        config.mikesCount = dm_.MikesCount;
        config.uid = dm_.ClientRec.UID;
        // Only the low 16 bits of the room index are kept: 0x10002 becomes 2.
        config.roomIndex = static_cast<uint16_t>(dm_.ClientRec.RoomIndex & 0xFFFF);
        config.useCatchup = Settings.glb_UseAudioCatchup;
        config.numPlayBackBuffers = dm_.glb_NumPlayBackBuffers;
        config.numMicBuffers = dm_.glb_NumMicBuffers;
        config.denoise = Settings.glb_Denoise;
        config.agc = Settings.glb_AGC;
        config.useEchoCanceller = Settings.glb_UseEchoCanceller;
        config.echoTailLength = Settings.glb_EchoTailLength;
        config.inDevice = Settings.glb_AudioInDevice;
        config.outDevice = Settings.glb_AudioOutDevice;
        config.remoteHost = remoteHost;
        config.remotePort = remotePort;
        config.password = password;
        config.proxy = dm_.Proxy;
        voiceThread_ = std::make_unique<TVoiceThread>(backend_, std::move(config), dm_.MainWindow(), dm_.MainWindow());
        voiceThread_->Start();
        return 0;
    } catch (...) {
        voiceThread_.reset();
        return voiceerror::kEngineFailed;
    }
}

void AudioSession::StopVoiceReader() {
    if (!voiceThread_) return;
    try {
        voiceThread_->Terminate();
        voiceThread_.reset();
    } catch (...) {
        voiceThread_.reset();
    }
}

int AudioSession::ReconnectAudio() {
    // The busy cursor covers both stopping the old thread and starting the new one; the result is
    // StartVoiceReader's.
    dm_.Ui().SetBusyCursor(true);
    StopVoiceReader();
    const int result = StartVoiceReader(dm_.RemoteHost, dm_.RemotePort, dm_.ClientRec.UID,
                                        dm_.LoginPassword(), dm_.ClientRec.RoomIndex);
    dm_.Ui().SetBusyCursor(false);
    return result;
}

// ---------------------------------------------------------------- own microphone

void AudioSession::SwitchMicrophoneOn() {
    // Capture is not started here; it waits for the server's reply, handled in
    // DoObtainSpeakingChannel.
    dm_.SendCommand(cmd::ObtainSpeakingChannel);
    pblVoiceLocked = true;
}

void AudioSession::SwitchMicrophoneOff() {
    // Capture stops locally before the release is sent, so the microphone goes quiet without
    // waiting for the server.
    if (voiceThread_) voiceThread_->SetACMInActive(false);
    dm_.SendCommand(cmd::ReleaseSpeakingChannel);
    pblVoiceLocked = false;
}

void AudioSession::ForceReleaseSpeakingChannel() { SwitchMicrophoneOff(); }

void AudioSession::SetNumberOfMikes(int32_t count) {
    if (!dm_.Connected()) return;
    // The count is kept within 1..5, so 8 is sent as 5 and 0 as 1, as the four bytes of an int32.
    const int32_t value = std::clamp(count, 1, 5);
    dm_.SendCommand(cmd::UpdateMikes, &value, sizeof value);
}

void AudioSession::GetRemotePorts() {
    if (dm_.Connected()) dm_.SendCommand(cmd::GetRemotePorts);
}

void AudioSession::SetOwnMicrophone(uint8_t state) {
    // If the own attendee is not in the list, nothing changes.
    if (Attendee* own = dm_.Attendees.Find(dm_.ClientRec.UID)) own->microphone = state;
}

void AudioSession::AddSystemLine(const std::string& text, uint32_t color) {
    // Without a SystemLine callback the text is dropped.
    if (SystemLine) SystemLine(kAudioTitle, text, color);
}

// ---------------------------------------------------------------- handlers

void AudioSession::DoObtainSpeakingChannel() {
    const uint32_t uid = dm_.CB.UserID;
    const int result = dm_.CB.Result;
    QObject* window = dm_.MainWindow();
    // For another member the channel is shown as taken, whatever the result.
    if (uid != dm_.ClientRec.UID) {
        PostWindowMessage(window, wm::SpeakingChanged, uid, 1);
        return;
    }
    // Result 0 grants the channel: capture starts and the own attendee is marked as speaking.
    if (result == 0) {
        if (voiceThread_) voiceThread_->SetACMInActive(true);
        PostWindowMessage(window, wm::SpeakingChanged, uid, 1);
        SetOwnMicrophone(msSpeaking);
        return;
    }
    if (result == kNoFreeMicrophone) {
        SetOwnMicrophone(msNone);
        AddSystemLine("No more free microphones. Please wait for a microphone and try again later.", kAudioInfoColor);
        // The extra hint goes only to users whose UserTypeID is above 0.
        if (dm_.ClientRec.UserTypeID > 0)
            AddSystemLine("You are a moderator and you can add more microphones in this session by visiting File -> "
                          "Settings -> Audio Quality. Then change the maximum number of simultaneous talkers.",
                          kAudioHintColor);
        if (Beep) Beep(kRefusalBeepHz, kRefusalBeepMs);
    } else {
        // Any other refusal posts its result code and marks the own microphone as forbidden.
        PostWindowMessage(window, wm::SpeakRefused, 0, result);
        SetOwnMicrophone(msForbidden);
    }
    // Both refusals end with capture off, the speaking mark cleared and the lock released.
    RefuseSpeaking();
}

void AudioSession::RefuseSpeaking() {
    if (voiceThread_) voiceThread_->SetACMInActive(false);
    PostWindowMessage(dm_.MainWindow(), wm::SpeakingChanged, dm_.ClientRec.UID, 0);
    pblVoiceLocked = false;
}

void AudioSession::DoReleaseSpeakingChannel() {
    const uint32_t uid = dm_.CB.UserID;
    // After its own release the member's microphone falls back to granted, not to none.
    if (uid == dm_.ClientRec.UID) {
        pblVoiceLocked = false;
        if (voiceThread_) voiceThread_->SetACMInActive(false);
        SetOwnMicrophone(msGranted);
    }
    // Both messages go out for every member's release, own or not.
    PostWindowMessage(dm_.MainWindow(), wm::SpeakingChanged, uid, 0);
    PostWindowMessage(dm_.MainWindow(), wm::AudioOutputDropped, 0, 0);
}

void AudioSession::DoUpdateMikes() {
    // The new count is stored in both the session module and the room header, so both read the
    // same value.
    const int32_t count = ReadInt32(dm_.Payload());
    dm_.MikesCount = count;
    dm_.RoomHdr.MikesCount = count;
}

void AudioSession::DoUpdateAudioCodec() {
    // A failed change is reported only to the member who asked for it; the codec stays.
    if (dm_.CB.Result != 0) {
        if (dm_.CB.UserID == dm_.ClientRec.UID)
            PostWindowMessage(dm_.MainWindow(), wm::AudioCodecChanged, dm_.CB.Result, 0);
        return;
    }
    const int32_t codec = ReadInt32(dm_.Payload());
    dm_.RoomHdr.DefaultAudioCodecID = codec;
    dm_.AudioCodecID = codec;
    AddSystemLine("The moderator forced an audio setting change. Kovira will now try to reestablish your audio "
                  "connection. ",
                  kAudioInfoColor);
    // The handler never blocks the main thread: the rebuild follows after the pause.
    QTimer::singleShot(CodecChangeDelayMs, &timerContext_, [this] { ReconnectAudio(); });
}

void AudioSession::DoGetRemotePorts() {
    MemoryStream& payload = dm_.Payload();
    ReadInt32(payload);
    ReadInt32(payload);
}

} // namespace kovira
