#pragma once

// The recorder's two toolbar buttons and their timers: the reminder a
// moderator gets 20 s into the session, and the pause button's blinking
// while the recording is paused.

#include <QObject>
#include <QTimer>

namespace kovira {

class TDM;
class TKoviraImageButton;

// States the server reports for the recorder.
enum class RecorderEvent { Started = 0, StartFailed = 1, Stopped = 2, StopFailed = 3, PauseToggled = 4 };

class RecorderControls : public QObject {
public:
    RecorderControls(TDM& dm, TKoviraImageButton& recorder, TKoviraImageButton& pause, QWidget* dialogParent);

    QTimer tmrRecReminder;
    QTimer tmrRecPaused;

    // After a room entry: the reminder runs for moderators of rooms that
    // record, when the user wants it, never when playing a recording.
    void ArmReminder();
    void RecorderClicked();
    void PauseClicked();
    // What the server said about the recorder; `result` for a failed start.
    // Ignored while the record button is hidden (the user may not record).
    void Apply(int state, int result);

private:
    bool ReminderWanted() const;
    void ReminderTick();
    void StopBlinking(bool pauseVisible);

    TDM& dm_;
    TKoviraImageButton& recorder_;
    TKoviraImageButton& pause_;
    QWidget* dialogParent_;
};

} // namespace kovira
