#pragma once

// What a settings change does to the running classroom: the room's talker
// count, the voice connection's processing and its devices.

#include "audio/AudioSession.h"
#include "session/TDM.h"
#include "ui/settings/SettingsWindowHost.h"

#include <QWidget>

namespace kovira {

class ClassroomSettingsHost : public SettingsWindowHost {
  public:
    ClassroomSettingsHost(TDM& dm, AudioSession& audio, QWidget* window) : dm_(dm), audio_(audio), window_(window) {}

    int32_t MikesCount() const override { return dm_.MikesCount; }
    int32_t OwnUserTypeID() const override { return dm_.ClientRec.UserTypeID; }
    void SetNumberOfMikes(int32_t count) override { audio_.SetNumberOfMikes(count); }
    // Cameras and the whiteboard's pen come with their own windows.
    void StopOwnCamera() override {}
    void RefreshPenWidth() override {}
    void ApplyVoiceSettings(const SessionSettings& settings) override;
    void ReconnectAudio() override;
    bool Confirm(const QString& question) override;

  private:
    TDM& dm_;
    AudioSession& audio_;
    QWidget* window_;
};

// The voice connection's settings as the settings store holds them.
AudioSettings VoiceSettingsOf(const SessionSettings& settings);

} // namespace kovira
