/*
 * Implements ChatSink by passing each call on to the chat box, the notes window or the attendee
 * list. The two callbacks are optional, and a call made while a callback is unset does nothing.
 */
#include "ChatView.h"

#include "ChatBox.h"
#include "TfrmSessionNotes.h"
#include "ui/attendees/TKoviraUserList.h"

#include <QTextEdit>

namespace kovira {

ChatView::ChatView(QTextEdit& messages, TfrmSessionNotes& notes, TKoviraUserList& users)
    : messages_(messages), notes_(notes), users_(users) {}

void ChatView::AddSystemLine(const std::string& header, const std::string& text) {
    // The system line becomes an entry with an empty recipient that scrolls to the end and is
    // drawn in grey.
    if (!glb_HideSystemMessagesInChat) AddChatEntry({header, ChatStyle::System, text, {}, true, kChatGrey});
}

void ChatView::AddChatEntry(const ChatEntry& entry) { kovira::AddChatEntry(messages_, entry, glb_ChatFontSize); }

void ChatView::ClearChat() { messages_.clear(); }

void ChatView::AddSessionNote(const std::string& timeAndName, const std::string& text) {
    notes_.AddNote(QString::fromStdString(timeAndName), QString::fromStdString(text));
}

void ChatView::ClearNotes() { notes_.Clear(); }

void ChatView::NotesCountChanged(int count) {
    if (onNotesCount) onNotesCount(count);
}

void ChatView::TypingChanged(uint32_t uid, int32_t status) {
    // A typing change for a UID that is not in the list is ignored.
    if (TUserNode* node = users_.ItemByUID(uid)) node->SetTypingStatus(status);
}

void ChatView::Beep(int hertz, int milliseconds) {
    if (onBeep) onBeep(hertz, milliseconds);
}

} // namespace kovira
