// The chat's session side against a scripted server: what received texts,
// notes, logs, statuses and typing notices turn into, and the bytes the
// sending operations put on the wire.
#include "SessionFixture.h"
#include "RecordingChatSink.h"
#include "session/ChatSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace kovira {
namespace {

using namespace std::chrono_literals;
using test::ClientInfoBytes;
using test::Hex;
using test::Int32Bytes;
using test::SessionTest;
using test::RecordingSink;
using test::WireCommand;

// "Hi :-)" as a text payload, written out by hand: FromID, ToID, RoomIndex
// 1500 (dc 05), type, MessageSize 14, TheMessage 0, the UTF-16LE text with
// its terminator, the pad byte.
std::vector<uint8_t> HiSmile(uint32_t from, uint32_t to, uint8_t type) {
    // Fields are patched in place: FromID at 0, ToID at 4 and the type byte at 10. MessageSize
    // 0x0e is 14: six characters plus the terminator, at 2 bytes each in UTF-16LE, which makes 33
    // bytes in all.
    std::vector<uint8_t> bytes = Hex("00000000 00000000 dc05 0000 0e00 00000000 4800 6900 2000 3a00 2d00 2900 0000 00");
    std::memcpy(bytes.data(), &from, 4);
    std::memcpy(bytes.data() + 4, &to, 4);
    bytes[10] = type;
    return bytes;
}

class ChatSessionTest : public SessionTest {
protected:
    RecordingSink sink;
    // sink is declared before chat so that it already exists when chat is constructed with a
    // reference to it.
    ChatSession chat{dm, sink};
};

TEST_F(ChatSessionTest, ReceivedTextsGoWhereTheirTypeSays) {
    TcpSocket connection = StartWithAttendees();
    chat.glb_BeepOnNewMessage = true;
    Deliver(connection, cmd::TextMessage, 8, 0, HiSmile(8, 0, 0));
    Deliver(connection, cmd::TextMessageOther, 8, 0, HiSmile(8, 42, 1));
    Deliver(connection, cmd::TextMessageOther, 42, 0, HiSmile(42, 9, 1));
    // An unknown recipient falls back to the generic "Private" label.
    Deliver(connection, cmd::TextMessageOther, 42, 0, HiSmile(42, 77, 1)); // recipient gone
    Deliver(connection, cmd::TextMessage, 77, 0, HiSmile(77, 0, 0));       // sender unknown
    // An empty text adds no entry but still beeps: 6 deliveries give 5 entries and 6 beeps.
    Deliver(connection, cmd::TextMessage, 8, 0, Hex("08000000 00000000 dc05 0000 0000 00000000")); // empty text

    ASSERT_EQ(sink.entries.size(), 5u);
    struct Expected {
        std::string header;
        ChatStyle style;
        std::string recipient;
    };
    const Expected expected[] = {
        {"User 8", ChatStyle::Public, ""},
        {"User 8", ChatStyle::Private, "to me (private)"},
        {"User 42", ChatStyle::Private, "User 9 (private)"},
        {"User 42", ChatStyle::Private, "Private"},
        {"Unknown", ChatStyle::Public, ""},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sink.entries[i].header, expected[i].header);
        EXPECT_EQ(sink.entries[i].style, expected[i].style);
        EXPECT_EQ(sink.entries[i].recipient, expected[i].recipient);
        EXPECT_EQ(sink.entries[i].text, "Hi :-)");
        EXPECT_TRUE(sink.entries[i].scroll);
    }
    EXPECT_EQ(sink.beeps, 6);
}

TEST_F(ChatSessionTest, NotesShowOnlyForTheirAddresseeAndCount) {
    TcpSocket connection = StartWithAttendees();
    // Type 5 is a note. Notes to 0 (everyone) and to 42, this client's own UID, are shown; the one
    // to 9 is dropped.
    Deliver(connection, cmd::TextMessage, 8, 0, HiSmile(8, 0, 5));
    Deliver(connection, cmd::TextMessage, 8, 0, HiSmile(8, 9, 5)); // for somebody else
    Deliver(connection, cmd::TextMessage, 7, 0, HiSmile(7, 42, 5));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(sink.notes.size(), 2u);
    EXPECT_EQ(sink.notes[1].first.substr(5), " User 7");
    EXPECT_EQ(sink.notes[1].second, "Hi :-)");
    EXPECT_EQ(sink.counts, (std::vector<int>{1, 2}));
    chat.ResetNotesCount();
    EXPECT_EQ(chat.pblNotesCount, 0);

    // In these tests user 7 acts as a moderator, while 8 and 9 act as participants.
    Deliver(connection, cmd::ClearPostItList, 8, 0); // a participant cannot clear them
    EXPECT_EQ(sink.noteClears, 0);
    Deliver(connection, cmd::ClearPostItList, 7, 0);
    EXPECT_EQ(sink.noteClears, 1);
}

TEST_F(ChatSessionTest, ChatLogShowsItsRecordsWithTheLoggedNames) {
    TcpSocket connection = StartWithAttendees();
    // Record 1: name "Ann" (3 bytes), a header announcing 25 bytes, "Hi :-)" from 8.
    // Record 2: no name, a header announcing nothing (skipped).
    // Record 3: no name, "Hi :-)" from 9: the attendee list names it.
    const std::vector<uint8_t> text = HiSmile(8, 0, 0);
    // Each log record is a 4-byte name length, the name, a 22-byte command header and the payload
    // that header announces.
    TCommand withText = FillCommand(cmd::TextMessage, 8, 1500);
    withText.DataSize = static_cast<int32_t>(text.size());
    TCommand empty = FillCommand(cmd::TextMessage, 8, 1500);
    empty.DataSize = 0;
    std::vector<uint8_t> fromNine = HiSmile(9, 0, 0);
    const auto log = test::Concat({Hex("03000000"), {'A', 'n', 'n'}, test::BytesOf(withText), text,
                                   Hex("00000000"), test::BytesOf(empty),
                                   Hex("00000000"), test::BytesOf(withText), fromNine});
    Deliver(connection, cmd::LoadTextChatLog, 0, 0, log);
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].header, "Ann");
    EXPECT_FALSE(sink.entries[0].scroll);
    EXPECT_EQ(sink.entries[1].header, "User 9");
    EXPECT_TRUE(sink.entries[1].scroll);

    // A log cut inside its second record keeps the first; an empty log shows nothing.
    sink.entries.clear();
    auto truncated = log;
    // 4 + 3 + 22 + 33 + 10 = 72 bytes: the first record whole, then the second cut 10 bytes in,
    // inside its header.
    truncated.resize(4 + 3 + 22 + text.size() + 10);
    Deliver(connection, cmd::LoadTextChatLog, 0, 0, truncated);
    Deliver(connection, cmd::LoadTextChatLog, 0, 0, {});
    EXPECT_EQ(sink.entries.size(), 1u);
    // A name length beyond the payload allocates nothing and shows nothing.
    Deliver(connection, cmd::LoadTextChatLog, 0, 0, Hex("ffffff7f 41"));
    EXPECT_EQ(sink.entries.size(), 1u);
}

TEST_F(ChatSessionTest, StatusesFromModeratorsAndTheServerAreApplied) {
    TcpSocket connection = StartWithAttendees();
    Deliver(connection, cmd::SetChatStatus, 8, 0, Int32Bytes({1})); // a participant's
    Deliver(connection, cmd::SetNotesStatus, 9, 0, Int32Bytes({1}));
    // Statuses from participants are ignored, so both keep their defaults.
    EXPECT_EQ(chat.pblChatStatus, kChatDisabled);
    EXPECT_EQ(chat.pblNotesStatus, 0);
    Deliver(connection, cmd::GetChatStatus, 42, 0, Int32Bytes({0})); // the server's answer
    Deliver(connection, cmd::SetChatStatus, 7, 0, Int32Bytes({1}));
    Deliver(connection, cmd::SetNotesStatus, 7, 0, Int32Bytes({1}));
    // Status changes reach the log as events, so events are pumped until the last one arrives.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return log.Has(wm::NotesStatus, 1); }));
    EXPECT_TRUE(log.Has(wm::ChatStatus, 0));
    EXPECT_TRUE(log.Has(wm::ChatStatus, 1));
    EXPECT_EQ(chat.pblChatStatus, 1);
    EXPECT_EQ(chat.pblNotesStatus, 1);

    Deliver(connection, cmd::ClearTextChatLog, 9, 0);
    EXPECT_EQ(sink.clears, 0);
    Deliver(connection, cmd::ClearTextChatLog, 7, 0);
    EXPECT_EQ(sink.clears, 1);
}

TEST_F(ChatSessionTest, TypingNoticesMarkTheirSender) {
    TcpSocket connection = StartWithAttendees();
    Deliver(connection, cmd::TypeNotification, 8, 0, Int32Bytes({1}));
    // A notice from an unknown UID is dropped without reaching the sink.
    Deliver(connection, cmd::TypeNotification, 77, 0, Int32Bytes({1})); // nobody we know
    Deliver(connection, cmd::TypeNotification, 8, 0, Int32Bytes({0}));
    EXPECT_EQ(sink.typing, (std::vector<std::pair<uint32_t, int32_t>>{{8, 1}, {8, 0}}));
    EXPECT_EQ(dm.Attendees.Find(8)->typingStatus, 0);
}

TEST_F(ChatSessionTest, SendingPutsTheMessageOnTheWire) {
    TcpSocket connection = StartWithAttendees();
    chat.SendPrivateMessage(9, "Hi :-)");
    WireCommand sent = ReadUntil(connection, cmd::TextMessageOther);
    // 42 is this client's own UID and 1500 its room, matching the bytes built into HiSmile.
    EXPECT_EQ(+sent.header.UserID, 42u);
    EXPECT_EQ(+sent.header.RoomIndex, 1500);
    EXPECT_EQ(sent.payload, HiSmile(42, 9, 1));

    chat.SendSessionNote(0, "Hi :-)");
    sent = ReadUntil(connection, cmd::TextMessage);
    EXPECT_EQ(sent.payload, HiSmile(42, 0, 5));
    EXPECT_EQ(chat.SessionNoteCaption(0), "Session note to Everyone");
    EXPECT_EQ(chat.SessionNoteCaption(8), "Session note to User 8");

    chat.SendTypeNotification(1);
    EXPECT_EQ(ReadUntil(connection, cmd::TypeNotification).payload, Hex("01000000"));
    chat.SetChatStatus(3);
    EXPECT_EQ(ReadUntil(connection, cmd::SetChatStatus).payload, Hex("03000000"));
    chat.LoadTextChatLoag();
    EXPECT_EQ(ReadUntil(connection, cmd::LoadTextChatLog).payload, Hex("00500000"));
}

TEST_F(ChatSessionTest, TheChatInputSendsTypingNoticesOnlyOnChange) {
    TcpSocket connection = StartWithAttendees();
    chat.ChatInputChanged("h");
    chat.ChatInputChanged("hi");
    EXPECT_TRUE(chat.SendChatInput("hi"));
    chat.ChatInputChanged(""); // the input is cleared after sending
    EXPECT_FALSE(chat.SendChatInput(""));
    chat.ChatInputChanged("x");
    EXPECT_FALSE(chat.SendChatInput("")); // an empty send ends the notice
    // The value 7 acts as a sentinel that marks where the notices from the input end.
    chat.SendTypeNotification(7);          // marks the end of what the input sent
    std::vector<std::string> sent;
    for (;;) {
        const WireCommand command = ReadUntil(connection, cmd::TypeNotification);
        if (command.payload == Hex("07000000")) break;
        sent.push_back(test::ToHex(command.payload));
    }
    // "h" starts typing; "hi" changes nothing; clearing after the send stops it; "x" starts it
    // again; the empty send stops it.
    EXPECT_EQ(sent, (std::vector<std::string>{"01 00 00 00 ", "00 00 00 00 ", "01 00 00 00 ", "00 00 00 00 "}));
    // Only the one non-empty send produced a text message.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), cmd::TextMessage), 1);
}

TEST(ChatText, TrimmingRemovesBlanksAndControlsAtBothEnds) {
    EXPECT_EQ(TrimChatText(" \t\r\n Hi there \x01\n"), "Hi there");
    // Trimming stops at the embedded zero, so "b" is lost along with it.
    EXPECT_EQ(TrimChatText(std::string("a\0b", 3)), "a");
    EXPECT_EQ(TrimChatText("   "), "");
}

} // namespace
} // namespace kovira
