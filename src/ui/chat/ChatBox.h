#pragma once

// Writing into the chat box: entries with a bold header line and a body in
// which emoticon codes become pictures, and grey one-line system notices.
// Every text is inserted as plain text; nothing a peer sends is read as markup.

#include "session/ChatSink.h"

#include <QString>
#include <QUrl>

class QTextEdit;

namespace kovira {

// Past this many lines the oldest ones go before a body is appended.
constexpr int kChatMaxLines = 500;
constexpr int kChatLinesDropped = 101;

// The name of an emoticon picture among the box's resources.
QUrl EmoticonUrl(int index);
// The picture index of an image name, or -1.
int EmoticonIndexOf(const QString& imageName);

void AddChatEntry(QTextEdit& richEdit, const ChatEntry& entry, int fontSize);
void AppendWithSmileys(QTextEdit& richEdit, const QString& text, int fontSize, uint32_t colour = kChatBlack);
void InsertRichEditBitmap(QTextEdit& richEdit, int index);
// The caret to the end and into view, unless the whiteboard's text entry has the focus.
void ScrollChatToEnd(QTextEdit& richEdit);

} // namespace kovira
