#pragma once

// What the session needs from the user interface: message boxes, the
// settings window, the cursor and a few steps of the room entry that belong
// to windows. The classroom window implements it; tests and headless runs
// use HeadlessSessionUi.

#include <string>
#include <vector>

namespace kovira {

enum class MsgKind { Information, Warning, Error, Confirmation };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

struct ScreenInfo {
    int width = 0;
    int height = 0;
    int dpi = 96;
};

// Window-side steps of entering a room, in the order they happen.
enum class RoomEntryStep {
    RefreshCaption,
    RemoveAllBoards,
    ClearRoomWindows,
    ApplyRoomProperties,
    StartVoice,
    SetupModeratorControls,
    OpenWelcome,
    BringToFront,
};

class SessionUi {
public:
    virtual ~SessionUi() = default;
    // A modal box; used only by flows on the main thread that are not command handlers.
    virtual MsgResult ShowMsgDlg(const std::string& text, MsgKind kind, MsgButtons buttons) = 0;
    // A box shown once the current handler has returned (handlers never wait for the user).
    virtual void ShowMsgDlgLater(const std::string& text, MsgKind kind) = 0;
    virtual void OpenConnectionSettings() = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    virtual ScreenInfo Screen() const = 0;
    virtual void OnRoomEntryStep(RoomEntryStep step) = 0;
    // The live session cannot go on: the program ends.
    virtual void CloseMainWindow() = 0;
    // Opens a web page in the user's browser.
    virtual void OpenUrl(const std::string& address) = 0;
};

// Records what would have been shown; answers every question with `answer`.
class HeadlessSessionUi : public SessionUi {
public:
    struct Message {
        std::string text;
        MsgKind kind;
    };

    MsgResult answer = MsgResult::Yes;
    std::vector<Message> messages;
    std::vector<RoomEntryStep> roomEntrySteps;
    int settingsOpened = 0;
    bool mainWindowClosed = false;
    std::vector<std::string> openedUrls;
    ScreenInfo screen{1920, 1080, 96};

    MsgResult ShowMsgDlg(const std::string& text, MsgKind kind, MsgButtons buttons) override {
        messages.push_back({text, kind});
        return buttons == MsgButtons::Ok ? MsgResult::Ok : answer;
    }
    void ShowMsgDlgLater(const std::string& text, MsgKind kind) override { messages.push_back({text, kind}); }
    void OpenConnectionSettings() override { ++settingsOpened; }
    void SetBusyCursor(bool) override {}
    ScreenInfo Screen() const override { return screen; }
    void OnRoomEntryStep(RoomEntryStep step) override { roomEntrySteps.push_back(step); }
    void CloseMainWindow() override { mainWindowClosed = true; }
    void OpenUrl(const std::string& address) override { openedUrls.push_back(address); }
};

} // namespace kovira
