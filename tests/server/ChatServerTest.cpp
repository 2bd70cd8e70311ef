// The server's side of the chat: who receives public and private texts and
// notes, the room's permissions, the chat log for late joiners and its
// clearing, and the notes clearing passed on from moderators only.
#include "RawClient.h"
#include "TestServer.h"

#include "protocol/CommandIds.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace kovira;
using namespace kovira::test;

namespace {

// A text message payload written out field by field: FromID, ToID,
// RoomIndex 1001 (e9 03), type, MessageSize, TheMessage 0, "Hi" in UTF-16LE
// with its terminator, the pad byte.
std::vector<uint8_t> HiFrom(uint32_t from, uint32_t to, uint8_t type) {
    // from and to are copied in host order over the first 8 bytes, and type overwrites byte 10,
    // the low byte of the type field.
    std::vector<uint8_t> bytes = Hex("00000000 00000000 e903 0000 0600 00000000 48006900 0000 00");
    std::memcpy(bytes.data(), &from, 4);
    std::memcpy(bytes.data() + 4, &to, 4);
    bytes[10] = type;
    return bytes;
}

// FromID is the payload's first 4 bytes.
uint32_t FromIDOf(const Received& r) { return r.RecordAt<uint32_t>(0); }

size_t CountOf(const std::vector<Received>& received, uint16_t id) {
    return static_cast<size_t>(
        std::count_if(received.begin(), received.end(), [id](const Received& r) { return r.header.CommandID == id; }));
}

class ChatServerTest : public ::testing::Test {
protected:
    TestServer server;

    std::unique_ptr<RawClient> InRoom(const std::string& user) {
        auto client = std::make_unique<RawClient>(server.Port());
        // Each client logs in with PasswordOf(user) and enters kRoom, so every test starts with
        // four members in one room.
        client->LoginAndEnter(user, PasswordOf(user), kRoom);
        return client;
    }
    void SetUp() override {
        teacher = InRoom("teacher");
        alice = InRoom("alice");
        bob = InRoom("bob");
        carol = InRoom("carol");
        // Draining here means later counts see only what the test itself caused.
        for (auto* c : {teacher.get(), alice.get(), bob.get(), carol.get()}) c->Sync(); // arrivals read
    }
    std::unique_ptr<RawClient> teacher, alice, bob, carol;
};

TEST_F(ChatServerTest, PublicTextReachesTheWholeRoomUnderTheSendersOwnUID) {
    // Alice puts bob's UID in FromID. The server must stamp her own UID into both the header and
    // the payload, and she receives her own message too.
    alice->Send(cmd::TextMessage, HiFrom(bob->Uid(), 0, 0)); // claims to be bob
    const std::vector<uint8_t> asSent = HiFrom(alice->Uid(), 0, 0);
    for (RawClient* c : {teacher.get(), alice.get(), bob.get(), carol.get()}) {
        const Received r = c->ReadUntil(cmd::TextMessage);
        EXPECT_EQ(+r.header.UserID, alice->Uid());
        EXPECT_EQ(FromIDOf(r), alice->Uid());
        // The rest of the payload is relayed unchanged; only FromID differs from what was sent.
        EXPECT_EQ(r.payload, asSent);
    }
}

TEST_F(ChatServerTest, PrivateTextsAndNotesReachOnlyTheRecipientAndTheSender) {
    // A private type-1 text and a type-5 note to bob: each of alice and bob gets one of each, and
    // the other two get neither.
    alice->Send(cmd::TextMessageOther, HiFrom(alice->Uid(), bob->Uid(), 1));
    alice->Send(cmd::TextMessage, HiFrom(alice->Uid(), bob->Uid(), 5));
    for (RawClient* c : {alice.get(), bob.get()}) {
        const auto received = c->Sync();
        EXPECT_EQ(CountOf(received, cmd::TextMessageOther), 1u);
        EXPECT_EQ(CountOf(received, cmd::TextMessage), 1u);
    }
    for (RawClient* c : {teacher.get(), carol.get()}) {
        const auto received = c->Sync();
        EXPECT_EQ(CountOf(received, cmd::TextMessageOther) + CountOf(received, cmd::TextMessage), 0u);
    }
}

TEST_F(ChatServerTest, RoomPermissionsBindParticipantsButNotModerators) {
    struct Case {
        uint16_t setCommand;
        int32_t status;
        uint16_t command;
        uint8_t type;
        bool toBob;
        bool participantPasses;
    };
    // The teacher sets a status, then alice and the teacher send the same message. The teacher's
    // always reaches bob, so bob counts 2 when alice's passes and 1 when it is held. Chat status 3
    // blocks public and private texts, 1 blocks only private ones, 0 blocks neither; notes status
    // 1 blocks notes and 0 allows them.
    const Case cases[] = {
        {cmd::SetChatStatus, 3, cmd::TextMessage, 0, false, false},
        {cmd::SetChatStatus, 3, cmd::TextMessageOther, 1, true, false},
        {cmd::SetChatStatus, 1, cmd::TextMessageOther, 1, true, false},
        {cmd::SetChatStatus, 1, cmd::TextMessage, 0, false, true},
        {cmd::SetChatStatus, 0, cmd::TextMessageOther, 1, true, true},
        {cmd::SetNotesStatus, 1, cmd::TextMessage, 5, false, false},
        {cmd::SetNotesStatus, 0, cmd::TextMessage, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setCommand) + "=" + std::to_string(c.status) + " type " + std::to_string(c.type));
        teacher->Send(c.setCommand, Int32Bytes(c.status));
        // Draining everyone keeps the status-change traffic out of bob's count below.
        for (RawClient* client : {teacher.get(), alice.get(), bob.get(), carol.get()}) client->Sync();
        alice->Send(c.command, HiFrom(alice->Uid(), c.toBob ? bob->Uid() : 0, c.type));
        teacher->Send(c.command, HiFrom(teacher->Uid(), c.toBob ? bob->Uid() : 0, c.type));
        const auto received = bob->Sync();
        EXPECT_EQ(CountOf(received, c.command), c.participantPasses ? 2u : 1u);
        // Drained so the next case starts with empty queues.
        alice->Sync();
        teacher->Sync();
        carol->Sync();
    }
}

TEST_F(ChatServerTest, ChatLogGivesLateJoinersThePublicTextsOnly) {
    alice->Send(cmd::TextMessage, HiFrom(alice->Uid(), 0, 0));
    alice->Send(cmd::TextMessageOther, HiFrom(alice->Uid(), bob->Uid(), 1));
    alice->Send(cmd::TextMessage, HiFrom(alice->Uid(), 0, 5)); // a note for everybody is no chat line
    alice->Sync();

    // A second connection as carol, entering after the messages were sent, plays the late joiner.
    auto late = InRoom("carol");
    // 20480 is the byte limit on the log sent back.
    late->Send(cmd::LoadTextChatLog, Int32Bytes(20480));
    const Received log = late->ReadUntil(cmd::LoadTextChatLog);
    // Name length 18, "Full name of alice", the 22-byte header, 25 payload bytes.
    const std::string name = "Full name of alice";
    // 4 + 18 + 22 + 25 = 69: only the public text is logged; the private text and the note are
    // not.
    ASSERT_EQ(log.payload.size(), 4 + name.size() + 22 + 25);
    // 0x12 = 18, the length of the name, low byte first.
    EXPECT_EQ(std::vector<uint8_t>(log.payload.begin(), log.payload.begin() + 4), Hex("12000000"));
    EXPECT_EQ(std::string(log.payload.begin() + 4, log.payload.begin() + 4 + static_cast<long>(name.size())), name);
    const auto header = log.RecordAt<TCommand>(4 + name.size());
    EXPECT_EQ(+header.CommandID, cmd::TextMessage);
    EXPECT_EQ(+header.DataSize, 25);
    std::vector<uint8_t> expected = HiFrom(alice->Uid(), 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(log.payload.end() - 25, log.payload.end()), expected);

    // A limit smaller than the one record gives an empty log.
    late->Send(cmd::LoadTextChatLog, Int32Bytes(40));
    // 40 is below the 69 bytes of the one entry.
    EXPECT_TRUE(late->ReadUntil(cmd::LoadTextChatLog).payload.empty());
}

TEST_F(ChatServerTest, OnlyModeratorsClearTheChatLogAndTheNotes) {
    alice->Send(cmd::TextMessage, HiFrom(alice->Uid(), 0, 0));
    // Alice is no moderator, so neither clear is relayed and the log still holds her text.
    alice->Send(cmd::ClearTextChatLog);
    alice->Send(cmd::ClearPostItList);
    auto received = bob->Sync();
    EXPECT_EQ(CountOf(received, cmd::ClearTextChatLog), 0u);
    EXPECT_EQ(CountOf(received, cmd::ClearPostItList), 0u);
    carol->Send(cmd::LoadTextChatLog, Int32Bytes(20480));
    EXPECT_FALSE(carol->ReadUntil(cmd::LoadTextChatLog).payload.empty());

    teacher->Send(cmd::ClearTextChatLog);
    teacher->Send(cmd::ClearPostItList);
    // The teacher's clear comes back to the teacher, carrying the teacher's UID in the header.
    EXPECT_EQ(+teacher->ReadUntil(cmd::ClearTextChatLog).header.UserID, teacher->Uid());
    received = bob->Sync();
    EXPECT_EQ(CountOf(received, cmd::ClearTextChatLog), 1u);
    EXPECT_EQ(CountOf(received, cmd::ClearPostItList), 1u);
    carol->Send(cmd::LoadTextChatLog, Int32Bytes(20480));
    // After a moderator's clear, the log is empty.
    EXPECT_TRUE(carol->ReadUntil(cmd::LoadTextChatLog).payload.empty());
}

} // namespace
