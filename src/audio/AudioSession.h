#pragma once

// The live-audio side of the session module: starts and stops the voice
// connection, and owns the session commands about speaking (6 and 7), the
// number of speakers (125), the codec (124), the media ports (113) and the
// remote audio status (122).

#include "AudioDevice.h"
#include "TVoiceThread.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kovira {

class TDM;

// The audio settings the voice connection reads when it starts.
struct AudioSettings {
    bool glb_UseAudioCatchup = false;
    bool glb_Denoise = true;
    bool glb_AGC = false;
    bool glb_UseEchoCanceller = true;
    int glb_EchoTailLength = kDefaultEchoTailLength;
    AudioDeviceRef glb_AudioInDevice;
    AudioDeviceRef glb_AudioOutDevice;
};

// Chat colours of the audio system lines.
constexpr uint32_t kAudioInfoColor = 0x000080;
constexpr uint32_t kAudioHintColor = 0xFF0000;

class AudioSession {
public:
    AudioSession(TDM& dm, AudioBackend& backend);
    ~AudioSession();

    AudioSettings Settings;
    // A system line in the chat: title, text, colour.
    std::function<void(const std::string&, const std::string&, uint32_t)> SystemLine;
    std::function<void(int frequency, int milliseconds)> Beep;
    // How long a forced codec change waits before the audio is rebuilt.
    int CodecChangeDelayMs = 2000;

    int StartVoiceReader(const std::string& remoteHost, int32_t remotePort, uint32_t userID,
                         const std::string& password, int32_t roomIndex);
    void StopVoiceReader();
    int ReconnectAudio();
    TVoiceThread* VoiceReaderThread() { return voiceThread_.get(); }

    // The own microphone button.
    void SwitchMicrophoneOn();
    void SwitchMicrophoneOff();
    void ForceReleaseSpeakingChannel();
    void SetNumberOfMikes(int32_t count);
    void GetRemotePorts();
    bool pblVoiceLocked = false;

    // Handlers of the session commands.
    void DoObtainSpeakingChannel();
    void DoReleaseSpeakingChannel();
    void DoUpdateMikes();
    void DoUpdateAudioCodec();
    void DoGetRemotePorts();
    void DoRemoteAudioStatus() {}

private:
    void SetOwnMicrophone(uint8_t state);
    void RefuseSpeaking();
    void AddSystemLine(const std::string& text, uint32_t color);

    TDM& dm_;
    AudioBackend& backend_;
    std::unique_ptr<TVoiceThread> voiceThread_;
    // Delayed work dies with this object.
    QObject timerContext_;
};

} // namespace kovira
