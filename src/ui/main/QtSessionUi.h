#pragma once

// The session's user interface in the classroom window: message boxes,
// the settings window on its connection page, the busy cursor.

#include "session/SessionUi.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kovira {

class TDM;

class QtSessionUi : public SessionUi {
public:
    void SetWindow(QWidget* window) { window_ = window; }
    // Steps of the room entry that belong to the window.
    std::function<void(RoomEntryStep)> onRoomEntryStep;
    std::function<void()> onCloseMainWindow;
    std::function<void()> onOpenConnectionSettings;

    MsgResult ShowMsgDlg(const std::string& text, MsgKind kind, MsgButtons buttons) override;
    void ShowMsgDlgLater(const std::string& text, MsgKind kind) override;
    void OpenConnectionSettings() override;
    void SetBusyCursor(bool busy) override;
    ScreenInfo Screen() const override;
    void OnRoomEntryStep(RoomEntryStep step) override;
    void CloseMainWindow() override;
    void OpenUrl(const std::string& address) override;

private:
    QPointer<QWidget> window_;
};

} // namespace kovira
