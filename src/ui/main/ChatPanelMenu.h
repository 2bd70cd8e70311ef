#pragma once

// The chat box's pop-up menu, and saving a transcript with its confirmation.

#include <QString>

#include <functional>

class QMenu;
class QTextDocument;
class QTextEdit;
class QWidget;

namespace kovira {

struct TextChatMenuActions {
    // Called with +2 or -2; later entries use the new size.
    std::function<void(int delta)> changeFontSize;
    std::function<void()> clearMessages;
    std::function<void()> saveToFile;
};

// "Select All", "Copy", "Increase Font Size", "Decrease Font Size", "Clear
// text messages", "Save to File"; shown on a right click in `messages`.
QMenu* BuildTextChatMenu(QTextEdit& messages, TextChatMenuActions actions, QWidget* parent);

// Every item of a classroom pop-up menu is 40 pixels high.
void UseTallItems(QMenu& menu);

// Writes the document as rich text into the documents folder and then says
// so; when the file cannot be written nothing is shown. True when written.
bool SaveTranscriptAndTell(const QTextDocument& document, const QString& prefix, const char* confirmation,
                           QWidget* parent);

} // namespace kovira
