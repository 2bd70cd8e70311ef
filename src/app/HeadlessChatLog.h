#pragma once

// The chat of a session without windows: every chat entry and note that
// arrives becomes one line of the log.

#include "session/ChatSink.h"

#include <functional>
#include <string>

namespace kovira {

// The line with every control character (C0, DEL and, in UTF-8, C1) made a
// blank: text from peers must not move the cursor or recolour the terminal.
std::string PrintableLine(const std::string& line);

// The lines hold peers' texts as they came: `log` has to make them printable.
class HeadlessChatLog : public ChatSink {
public:
    explicit HeadlessChatLog(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

    void AddChatEntry(const ChatEntry& entry) override;
    void ClearChat() override { log_("chat cleared"); }
    void AddSessionNote(const std::string& timeAndName, const std::string& text) override;
    void ClearNotes() override {}
    void NotesCountChanged(int) override {}
    void TypingChanged(uint32_t, int32_t) override {}
    void Beep(int, int) override {}

private:
    std::function<void(const std::string&)> log_;
};

} // namespace kovira
