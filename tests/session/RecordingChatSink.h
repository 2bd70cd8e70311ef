/*
 * Implements each ChatSink callback it overrides by appending the arguments to a public vector or
 * bumping a counter, so a test can check afterwards, in order, what the chat would have shown.
 */
#pragma once

#include "session/ChatSink.h"

#include <string>
#include <utility>
#include <vector>

namespace kovira::test {

// Records what the chat would show.
struct RecordingSink : ChatSink {
    std::vector<ChatEntry> entries;
    std::vector<std::pair<std::string, std::string>> notes;
    std::vector<int> counts;
    std::vector<std::pair<uint32_t, int32_t>> typing;
    int clears = 0, noteClears = 0, beeps = 0;

    void AddChatEntry(const ChatEntry& entry) override { entries.push_back(entry); }
    void ClearChat() override { ++clears; }
    void AddSessionNote(const std::string& t, const std::string& text) override { notes.emplace_back(t, text); }
    void ClearNotes() override { ++noteClears; }
    void NotesCountChanged(int count) override { counts.push_back(count); }
    void TypingChanged(uint32_t uid, int32_t status) override { typing.emplace_back(uid, status); }
    // The pitch and length of a beep are dropped; only the number of beeps is kept.
    void Beep(int, int) override { ++beeps; }
};

} // namespace kovira::test
