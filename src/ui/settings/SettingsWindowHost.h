#pragma once

// What the settings window asks of the running session when it opens and
// closes: the room's speaker count, the own rights, and the audio, camera
// and whiteboard steps that follow a change.

#include "session/Settings.h"

#include <QString>
#include <cstdint>

namespace kovira {

class SettingsWindowHost {
  public:
    virtual ~SettingsWindowHost() = default;
    virtual int32_t MikesCount() const = 0;
    virtual int32_t OwnUserTypeID() const = 0;
    // Tells the room the new number of simultaneous talkers.
    virtual void SetNumberOfMikes(int32_t count) = 0;
    virtual void StopOwnCamera() = 0;
    // The whiteboard takes the stored pen width again.
    virtual void RefreshPenWidth() = 0;
    // Passes gain control, noise suppression, catch-up and echo cancelling
    // to the voice connection when one runs.
    virtual void ApplyVoiceSettings(const SessionSettings& settings) = 0;
    virtual void ReconnectAudio() = 0;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const QString& question) = 0;
};

// Outside a session: nothing runs that a change would have to reach.
class IdleSettingsHost : public SettingsWindowHost {
  public:
    int32_t MikesCount() const override { return 0; }
    int32_t OwnUserTypeID() const override { return 0; }
    void SetNumberOfMikes(int32_t) override {}
    void StopOwnCamera() override {}
    void RefreshPenWidth() override {}
    void ApplyVoiceSettings(const SessionSettings&) override {}
    void ReconnectAudio() override {}
    bool Confirm(const QString&) override { return false; }
};

} // namespace kovira
