/*
 * Writes chat text into a QTextEdit by inserting at a cursor placed at the document's end, with an
 * explicit character format for each run. Message bodies are passed through SplitEmoticons, and
 * each picture becomes an image that refers to a document resource named "emoticon:N". That
 * resource is drawn and registered the first time the document needs it. Before a body is
 * appended, the oldest lines are cut once the document is too long. After the entry is written,
 * the view scrolls to the end if the entry asks for it.
 */
#include "ChatBox.h"

#include "Emoticons.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace kovira {

namespace {

// EmoticonUrl and EmoticonIndexOf share this scheme, so an image name they produce can be read
// back as the same index.
const QString kEmoticonScheme = "emoticon";

// CRLF is replaced before lone CRs, so "a\r\nb" becomes a single line break rather than two.
QString PlainLines(const std::string& utf8) {
    QString text = QString::fromStdString(utf8);
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

// QColor::fromRgb ignores the alpha byte of the QRgb, so every colour comes out opaque.
QTextCharFormat Format(bool bold, int pointSize, uint32_t colour) {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontPointSize(pointSize);
    format.setForeground(QColor::fromRgb(colour));
    return format;
}

// A new cursor on the document leaves the widget's own caret and selection untouched.
QTextCursor EndCursor(QTextEdit& richEdit) {
    QTextCursor cursor(richEdit.document());
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

void Append(QTextEdit& richEdit, const QString& text, const QTextCharFormat& format) {
    EndCursor(richEdit).insertText(text, format);
}

// The empty paragraph after a closing line break is no line of its own.
int LineCount(const QTextDocument& document) {
    // A block's length counts its separator, so a length of 1 means the block is empty. For "a\n"
    // there are two blocks and the last one is empty, giving a count of 1.
    return document.blockCount() - (document.lastBlock().length() <= 1 ? 1 : 0);
}

void DropOldestLines(QTextDocument& document) {
    // Trimming runs only from AppendWithSmileys, so system lines, which go through Append alone,
    // never cause it.
    if (LineCount(document) <= kChatMaxLines) return;
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::Start);
    // This selects everything before block 101, which removes blocks 0 to 100. A document with 501
    // lines is left with 400.
    cursor.setPosition(document.findBlockByNumber(kChatLinesDropped).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace

// For example, index 3 gives "emoticon:3".
QUrl EmoticonUrl(int index) { return QUrl(kEmoticonScheme + ":" + QString::number(index)); }

int EmoticonIndexOf(const QString& imageName) {
    const QUrl url(imageName);
    if (url.scheme() != kEmoticonScheme) return -1;
    bool ok = false;
    const int index = url.path().toInt(&ok);
    // A name with a non-numeric path, or with an index outside 0 to 15, gives -1.
    return ok && index >= 0 && index < kEmoticonCount ? index : -1;
}

void AddChatEntry(QTextEdit& richEdit, const ChatEntry& entry, int fontSize) {
    const QString header = PlainLines(entry.header);
    if (entry.style == ChatStyle::System) {
        // A system notice is written as a single non-bold grey run that is followed by a blank
        // line.
        Append(richEdit, header + " " + PlainLines(entry.text) + "\n\n", Format(false, fontSize, kChatGrey));
    } else {
        QString headerLine = header;
        if (entry.style == ChatStyle::Private) headerLine += QString::fromUtf8(" \u00BB ") + PlainLines(entry.recipient);
        // The header is bold, two points smaller than the body, and uses the sender's colour.
        Append(richEdit, headerLine + "\n", Format(true, fontSize - 2, entry.colour));
        AppendWithSmileys(richEdit, PlainLines(entry.text) + "\n\n", fontSize, entry.colour);
    }
    if (entry.scroll) ScrollChatToEnd(richEdit);
}

void AppendWithSmileys(QTextEdit& richEdit, const QString& text, int fontSize, uint32_t colour) {
    // Old lines are removed before anything is inserted, so the new body is never cut.
    DropOldestLines(*richEdit.document());
    const QTextCharFormat format = Format(false, fontSize, colour);
    for (const ChatPiece& piece : SplitEmoticons(text)) {
        if (piece.picture >= 0) InsertRichEditBitmap(richEdit, piece.picture);
        else Append(richEdit, piece.text, format);
    }
}

void InsertRichEditBitmap(QTextEdit& richEdit, int index) {
    if (index < 0 || index >= kEmoticonCount) return;
    QTextDocument& document = *richEdit.document();
    const QUrl name = EmoticonUrl(index);
    // The picture is drawn only when the document does not yet hold it; later inserts reuse the
    // stored resource.
    if (document.resource(QTextDocument::ImageResource, name).isNull())
        document.addResource(QTextDocument::ImageResource, name, DrawEmoticon(index).toImage());
    QTextImageFormat image;
    image.setName(name.toString());
    image.setWidth(kEmoticonSize);
    image.setHeight(kEmoticonSize);
    EndCursor(richEdit).insertImage(image);
}

void ScrollChatToEnd(QTextEdit& richEdit) {
    const QWidget* focused = QApplication::focusWidget();
    // The whiteboard entry is matched by its object name, so renaming that widget stops this check
    // from working.
    if (focused && focused->objectName() == "wbTextTyper") return;
    richEdit.setTextCursor(EndCursor(richEdit));
    richEdit.ensureCursorVisible();
    // Setting the scrollbar to its maximum after ensureCursorVisible also brings the trailing
    // blank line into view.
    richEdit.verticalScrollBar()->setValue(richEdit.verticalScrollBar()->maximum());
}

} // namespace kovira
