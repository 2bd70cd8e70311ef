// The chat's windows: emoticon codes into pictures, entries and system
// lines in the chat box (as plain text, whatever a peer sends), the line
// limit, the permission display, the notes window and the rich-text file.
#include "session/ChatSession.h"
#include "session/TDM.h"
#include "ui/attendees/TKoviraUserList.h"
#include "ui/chat/ChatBox.h"
#include "ui/chat/ChatPermission.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/Emoticons.h"
#include "ui/chat/RichTextWriter.h"
#include "ui/chat/TfrmSessionNotes.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace kovira {
namespace {

// Flattens SplitEmoticons output into one string, writing picture pieces as [n] and text pieces as
// they are, so a whole split compares in one check.
std::string Pieces(const QString& text) {
    std::string out;
    for (const ChatPiece& piece : SplitEmoticons(text))
        out += piece.picture >= 0 ? "[" + std::to_string(piece.picture) + "]" : piece.text.toStdString();
    return out;
}

TEST(Emoticons, CodesBecomePictures) {
    // The expectations pin which spellings count: (blush) only in lower case; 8), ;) and :$ not at
    // all; a URL's :/ is not a code; and text around a code, non-ASCII included, is kept as is.
    const std::pair<const char*, const char*> cases[] = {
        {"Hi :-)", "Hi [11]"},     {":-)x", "[11]x"},        {":)", "[11]"},          {":(", "[5]"},
        {":-(", "[5]"},            {":D", "[8]"},            {":-D", "[8]"},          {"LOL", "[8]"},
        {":@", "[0]"},             {":-@", "[0]"},           {":*", "[7]"},           {":,(", "[2]"},
        {":,-(", "[2]"},           {"8-)", "[1]"},           {"8)", "8)"},            {";-)", "[15]"},
        {";)", ";)"},              {"(blush)", "[3]"},       {"(Blush)", "(Blush)"},  {"O :-)", "[6]"},
        {":-$", "[9]"},            {":-&", "[4]"},           {":-/", "[14]"},         {":-\\", "[14]"},
        {":-o", "[12]"},           {":-p", "[13]"},          {":-x", "[10]"},         {":-X", "[10]"},
        {":Q)", ":[11]"},          {"http://x.org", "http://x.org"}, {":$", ":$"},    {"a :) b :( c", "a [11] b [5] c"},
        {"", ""},                  {"\xC3\xA9:)", "\xC3\xA9[11]"},
    };
    // Each case is decoded from UTF-8, so the é case reaches SplitEmoticons as one character.
    for (const auto& [text, expected] : cases) EXPECT_EQ(Pieces(QString::fromUtf8(text)), expected) << text;
}

TEST(Emoticons, SixteenPicturesOfTheirSize) {
    for (int i = 0; i < kEmoticonCount; ++i) {
        const QImage image = DrawEmoticon(i).toImage();
        EXPECT_EQ(image.size(), QSize(19, 19));
        EXPECT_EQ(image.pixelColor(9, 2).alpha(), 255) << i; // the face is drawn
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << i;
    }
    // The smile (11) and the wink (15) must not share one drawing.
    EXPECT_NE(DrawEmoticon(11).toImage(), DrawEmoticon(15).toImage());
}

// The text of the box with pictures written as [n].
std::string BoxText(const QTextDocument& document) {
    std::string out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // An image fragment is written as [n], using the emoticon index its name maps back to,
            // so the chat box is read in the same notation as Pieces.
            out += format.isImageFormat()
                       ? "[" + std::to_string(EmoticonIndexOf(format.toImageFormat().name())) + "]"
                       : it.fragment().text().toStdString();
        }
        // Blocks are joined with newlines and none follows the last, so each trailing newline in
        // an expectation stands for one more, empty block.
        if (block.next().isValid()) out += "\n";
    }
    return out;
}

TEST(ChatBox, EntriesAndSystemLines) {
    QTextEdit box;
    // Each entry is expected as a header line, a body line and a blank line; a private entry adds
    // » and its note to the header, and a system entry puts header and text on one line.
    AddChatEntry(box, {"Ann", ChatStyle::Public, "Hi :-)", {}, true, kChatBlack}, 10);
    AddChatEntry(box, {"Bob", ChatStyle::Private, "psst", "to me (private)", false, kChatBlack}, 10);
    AddChatEntry(box, {"System", ChatStyle::System, "Bob - webcam stopped.", {}, true, kChatGrey}, 10);
    EXPECT_EQ(BoxText(*box.document()),
              "Ann\nHi [11]\n\nBob \xC2\xBB to me (private)\npsst\n\nSystem Bob - webcam stopped.\n\n");

    const QTextBlock header = box.document()->begin();
    const QTextCharFormat headerFormat = header.begin().fragment().charFormat();
    EXPECT_EQ(headerFormat.fontWeight(), QFont::Bold);
    // Headers are 8 pt bold, and bodies take the size passed to AddChatEntry, here 10.
    EXPECT_EQ(headerFormat.fontPointSize(), 8);
    const QTextCharFormat body = header.next().begin().fragment().charFormat();
    EXPECT_EQ(body.fontWeight(), QFont::Normal);
    EXPECT_EQ(body.fontPointSize(), 10);
    // Block 6 is the system line, drawn grey and not bold.
    const QTextCharFormat system = box.document()->findBlockByNumber(6).begin().fragment().charFormat();
    EXPECT_EQ(system.foreground().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(system.fontWeight(), QFont::Normal);
}

TEST(ChatBox, PeerTextIsNeverMarkup) {
    QTextEdit box;
    // Name, note and text all look like HTML; the expected box text keeps every tag and entity
    // verbatim, and the loops below confirm that none became an image or italics.
    AddChatEntry(box, {"<b>x</b>", ChatStyle::Private, "<img src=\"file:///etc/passwd\"> &amp; <i>y</i>", "<u>z</u>", true, kChatBlack}, 10);
    EXPECT_EQ(BoxText(*box.document()),
              "<b>x</b> \xC2\xBB <u>z</u>\n<img src=\"file:///etc/passwd\"> &amp; <i>y</i>\n\n");
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
            EXPECT_FALSE(it.fragment().charFormat().fontItalic());
        }

    TfrmSessionNotes notes;
    // Session notes are likewise inserted as plain text.
    notes.AddNote("10:15 <b>x</b>", "<i>note</i>");
    EXPECT_EQ(notes.notes().toPlainText(), "10:15 <b>x</b>\n<i>note</i>\n\n");
}

TEST(ChatBox, AFullBoxLosesItsOldestLinesFirst) {
    QTextEdit box;
    QString lines;
    for (int i = 0; i < 600; ++i) lines += "line " + QString::number(i) + "\n";
    // 600 lines with a trailing newline make 601 blocks, over the limit.
    QTextCursor(box.document()).insertText(lines);
    ASSERT_EQ(box.document()->blockCount(), 601);
    AppendWithSmileys(box, "new :)", 10);
    EXPECT_EQ(box.document()->begin().text(), "line 101");
    EXPECT_EQ(box.document()->blockCount(), 500);

    // Under the limit nothing goes.
    QTextEdit small;
    QTextCursor(small.document()).insertText(lines.left(lines.indexOf("line 500")));
    AppendWithSmileys(small, "x", 10);
    EXPECT_EQ(small.document()->begin().text(), "line 0");
}

TEST(ChatPermission, CaptionsAndColoursByStatus) {
    struct Case {
        int32_t status;
        bool moderator;
        bool senderVisible;
        const char* caption;
        QColor colour;
        int checked;
        bool privateEnabled;
    };
    // Status 0 allows everything, 1 disables private messages, and 3 disables messages and hides
    // the sender control unless the user is a moderator.
    const Case cases[] = {
        {0, false, true, "  Text Messages", Qt::black, 0, true},
        {1, false, true, "  Text Messages (Private messages disabled)", Qt::black, 1, false},
        {3, false, false, "  Messages disabled", QColor(0x80, 0, 0), 3, false},
        {3, true, true, "  Messages disabled", QColor(0x80, 0, 0), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const auto view = ChatPermissionFor(c.status, c.moderator);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->senderVisible, c.senderVisible);
        EXPECT_EQ(view->caption, c.caption);
        EXPECT_EQ(view->captionColour, c.colour);
        EXPECT_EQ(view->checkedItem, c.checked);
        EXPECT_EQ(view->privateMessagesEnabled, c.privateEnabled);
    }
    // Status 2 yields no view at all, even for a moderator.
    EXPECT_FALSE(ChatPermissionFor(2, true).has_value());

    QLabel caption("  Text Messages");
    QWidget sender;
    ApplyChatPermission(3, false, caption, sender);
    EXPECT_EQ(caption.text(), "  Messages disabled");
    EXPECT_EQ(caption.palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
    EXPECT_TRUE(sender.isHidden());
    ApplyChatPermission(7, false, caption, sender); // unknown: only the colour goes back to black
    EXPECT_EQ(caption.text(), "  Messages disabled");
    EXPECT_EQ(caption.palette().color(QPalette::WindowText), QColor(Qt::black));
    // Status 0 shows the sender control again.
    ApplyChatPermission(0, false, caption, sender);
    EXPECT_FALSE(sender.isHidden());
    EXPECT_TRUE(PrivateNotesEnabled(0));
    EXPECT_FALSE(PrivateNotesEnabled(1));
}

TEST(RichText, EscapesWhatRtfReservesAndEverythingBeyondAscii) {
    const std::pair<QString, std::string> cases[] = {
        {"plain", "plain"},
        {"a\\b{c}d", "a\\\\b\\{c\\}d"},
        {QString::fromUtf8("caf\xC3\xA9"), "caf\\u233?"},
        {QString::fromUtf8("\xE2\x82\xAC"), "\\u8364?"},
        {QString::fromUtf8("\xE4\xB8\xAD"), "\\u20013?"},
        {QString::fromUtf8("\xEF\xBF\xBD"), "\\u-3?"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?"},
        {QString("tab\there\x01"), "tab\\tab here"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(EscapeRtf(text), expected) << text.toStdString();
}

TEST(RichText, TheChatBoxAsRtf) {
    QTextEdit box;
    // The header's braces and the body's backslash and é exercise escaping inside the document
    // writer.
    AddChatEntry(box, {"Ann {1}", ChatStyle::Public, QString::fromUtf8("Hi \\ caf\xC3\xA9").toStdString(), {}, true, kChatBlack}, 10);
    AddChatEntry(box, {"System", ChatStyle::System, "Bye", {}, true, kChatGrey}, 12);
    // RTF sizes are half-points, so 8 pt is \fs16, 10 pt is \fs20 and 12 pt is \fs24; in the
    // colour table, 1 is black and 2 is grey.
    const std::string expected =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red128\\green128\\blue128;}\n"
        "{\\fs16\\b\\cf1 Ann \\{1\\}}\\par\n"
        "{\\fs20\\cf1 Hi \\\\ caf\\u233?}\\par\n"
        "\\par\n"
        "{\\fs24\\cf2 System Bye}\\par\n"
        "\\par\n"
        "\n}\n";
    EXPECT_EQ(DocumentToRtf(*box.document()), expected);

    QTemporaryDir folder;
    // The file name is the prefix plus the timestamp as yyyyMMddhhmmss, with an .rtf suffix.
    const QString path = TranscriptPath(folder.path(), kTextMessagesPrefix, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(path, folder.path() + "/KoviraTextMessages_20260304050607.rtf");
    ASSERT_TRUE(SaveRichText(*box.document(), path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), expected);
    // Saving into a folder that does not exist reports failure instead of creating it.
    EXPECT_FALSE(SaveRichText(*box.document(), folder.path() + "/missing/x.rtf"));
}

TEST(RichText, PicturesBecomePngBlips) {
    QTextEdit box;
    AppendWithSmileys(box, ";-)", 10);
    const std::string rtf = DocumentToRtf(*box.document());
    // The emoticon is written as a 19-by-19 PNG picture whose hex data runs from after this header
    // to the next closing brace.
    const std::string head = "{\\pict\\pngblip\\picw19\\pich19\n";
    const size_t at = rtf.find(head);
    ASSERT_NE(at, std::string::npos);
    const size_t end = rtf.find('}', at);
    const QByteArray png = QByteArray::fromHex(QByteArray::fromStdString(rtf.substr(at + head.size(), end - at - head.size())));
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    // Decoding that hex must give back exactly the wink picture, index 15, compared in one pixel
    // format.
    EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32), DrawEmoticon(15).toImage().convertToFormat(QImage::Format_ARGB32));
}

TEST(ChatViewTest, TheSessionsChatReachesTheWindows) {
    QTextEdit messages;
    TfrmSessionNotes notes;
    TKoviraUserList users;
    users.Add(8, "pupil");
    // The view writes into the three widgets it is given, and the test reads them directly.
    ChatView view(messages, notes, users);
    int count = -1;
    view.onNotesCount = [&](int n) { count = n; };

    view.TypingChanged(8, 1);
    EXPECT_EQ(users.ItemByUID(8)->TypingStatus(), 1);
    view.TypingChanged(99, 1); // unknown: ignored
    view.AddSessionNote("10:00 pupil", "hello");
    view.NotesCountChanged(1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(notes.notes().toPlainText(), "10:00 pupil\nhello\n\n");
    view.ClearNotes();
    EXPECT_TRUE(notes.notes().toPlainText().isEmpty());

    view.AddSystemLine("System", "shown");
    // With the flag set, new system lines are dropped, and earlier lines stay.
    view.glb_HideSystemMessagesInChat = true;
    view.AddSystemLine("System", "hidden");
    EXPECT_TRUE(messages.toPlainText().contains("shown"));
    EXPECT_FALSE(messages.toPlainText().contains("hidden"));
    view.ClearChat();
    EXPECT_TRUE(messages.toPlainText().isEmpty());
    EXPECT_EQ(notes.windowTitle(), "Session Notes");
    EXPECT_TRUE(notes.windowFlags() & Qt::WindowStaysOnTopHint);
}

// A peer whose name and text look like markup, from the session side to the windows.
TEST(ChatViewTest, PeerNamesAndTextsArriveAsPlainText) {
    HeadlessSessionUi ui;
    TDM dm(ui);
    TClientInfo info{};
    info.UID = 8;
    info.FullName.SetText("<b>x</b>");
    dm.Attendees.Add(info, false);
    // The local UID is 42, matching message.toID, so the private message is shown as to me.
    dm.ClientRec.UID = 42;
    QTextEdit messages;
    TfrmSessionNotes notes;
    TKoviraUserList users;
    ChatView view(messages, notes, users);
    ChatSession chat(dm, view);

    TextMessage message;
    message.fromID = 8;
    message.toID = 42;
    message.messageType = kMessageTypePrivate;
    // Markup, an emoticon code, and spaces and CRLF around them: the text is expected trimmed,
    // with the code drawn as a picture in the box but kept as text in the notes.
    message.text = "  <i>hi</i> :-) \r\n";
    chat.DisplayTextMessage(message, {}, true);
    message.messageType = kMessageTypeSessionNote;
    chat.DisplayTextMessage(message, {}, false);
    EXPECT_EQ(BoxText(*messages.document()), "<b>x</b> \xC2\xBB to me (private)\n<i>hi</i> [11]\n\n");
    EXPECT_TRUE(notes.notes().toPlainText().endsWith(" <b>x</b>\n<i>hi</i> :-)\n\n"));
}

} // namespace
} // namespace kovira
