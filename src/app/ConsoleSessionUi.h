#pragma once

#include "session/SessionUi.h"

#include <cstdio>

namespace kovira {

// The session's user interface when the program runs without windows:
// messages go to standard error, questions are answered No, nothing opens.
class ConsoleSessionUi : public SessionUi {
public:
    MsgResult ShowMsgDlg(const std::string& text, MsgKind, MsgButtons buttons) override {
        Print(text);
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    }
    void ShowMsgDlgLater(const std::string& text, MsgKind) override { Print(text); }
    void OpenConnectionSettings() override {}
    void SetBusyCursor(bool) override {}
    ScreenInfo Screen() const override { return {}; }
    void OnRoomEntryStep(RoomEntryStep) override {}
    void CloseMainWindow() override { closed = true; }
    void OpenUrl(const std::string& address) override { Print("See " + address); }

    bool closed = false;

private:
    static void Print(const std::string& text) {
        std::string lines;
        for (char c : text)
            if (c != '\r') lines += c;
        std::fprintf(stderr, "%s\n", lines.c_str());
    }
};

} // namespace kovira
