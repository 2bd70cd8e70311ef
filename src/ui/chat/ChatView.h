#pragma once

// The chat's windows as the session side sees them: the main window's chat
// box, the notes window and the attendee list's typing marks.

#include "session/ChatSink.h"

#include <functional>

class QTextEdit;

namespace kovira {

class TKoviraUserList;
class TfrmSessionNotes;

class ChatView : public ChatSink {
public:
    ChatView(QTextEdit& messages, TfrmSessionNotes& notes, TKoviraUserList& users);

    // Point size of message texts (the user's setting).
    int glb_ChatFontSize = 10;
    bool glb_HideSystemMessagesInChat = false;
    // The main window's notes counter and button; the count, 0 hides them.
    std::function<void(int)> onNotesCount;
    std::function<void(int, int)> onBeep;

    // A grey system line, unless system lines are hidden.
    void AddSystemLine(const std::string& header, const std::string& text);

    void AddChatEntry(const ChatEntry& entry) override;
    void ClearChat() override;
    void AddSessionNote(const std::string& timeAndName, const std::string& text) override;
    void ClearNotes() override;
    void NotesCountChanged(int count) override;
    void TypingChanged(uint32_t uid, int32_t status) override;
    void Beep(int hertz, int milliseconds) override;

private:
    QTextEdit& messages_;
    TfrmSessionNotes& notes_;
    TKoviraUserList& users_;
};

} // namespace kovira
