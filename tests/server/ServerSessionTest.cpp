// The server's side of the session connection, seen through raw clients:
// login, room entry, who sees whom arrive and leave, moderation, the relay,
// and how a misbehaving client is cut off without disturbing the others.
#include "RawClient.h"
#include "TestServer.h"

#include "support/Hex.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"
#include "protocol/VersionExchange.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kovira;
using namespace kovira::test;

namespace {

// Little-endian 32-bit value at offset.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    // memcpy rather than a pointer cast avoids an unaligned read, since offsets such as 647 or 991
    // are not multiples of four. Callers must keep offset + 4 within bytes; nothing here checks
    // it.
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Copies the half-open range [offset, offset + count), so Slice(headerBytes, 16, 6) yields bytes
// 16 through 21. The caller must keep offset + count within bytes.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

// Identifiers of everything in a batch of received commands.
std::vector<uint16_t> Ids(const std::vector<Received>& received) {
    // Order and duplicates are kept, so comparing against an empty vector asserts that nothing at
    // all arrived.
    std::vector<uint16_t> ids;
    for (const Received& r : received) ids.push_back(r.header.CommandID);
    return ids;
}

// gtest builds a new fixture for each test, so every test gets its own server with freshly loaded
// rooms and accounts.
class ServerSessionTest : public ::testing::Test {
protected:
    TestServer server;

    // Returned through unique_ptr so a test can reset it to drop the connection mid-test, as the
    // departure tests do.
    std::unique_ptr<RawClient> InRoom(const std::string& user, int32_t room = kRoom) {
        auto client = std::make_unique<RawClient>(server.Port());
        client->LoginAndEnter(user, PasswordOf(user), room);
        return client;
    }
};

TEST_F(ServerSessionTest, VersionExchangeAnswersWithTheServerVersion) {
    TcpSocket socket;
    // A bare socket is used so the handshake can be driven directly through CheckVersion; 0 means
    // the server accepted the session connection type.
    socket.Connect("127.0.0.1", server.Port(), std::chrono::seconds(5));
    TVersionInfo version{};
    ASSERT_EQ(CheckVersion(socket, version, ctSession), 0);
    EXPECT_EQ(version.Version.Text(), "8.0");
    EXPECT_EQ(version.Date.Text(), "Mar-01-2014");
}

TEST_F(ServerSessionTest, LoginReturnsTheUsersRecordWithoutThePassword) {
    RawClient client(server.Port());
    TSimpleLoginStructure login{};
    login.UserName.SetText("teacher");
    login.Password.SetText("teacher-pw");
    // The login structure goes out as raw bytes, with no command header in front of it.
    client.SendRaw(&login, sizeof login);

    TCommand header{};
    client.Socket().ReadExact(&header, sizeof header);
    // DataSize 1119 and Result 0, read from the header bytes themselves.
    const auto headerBytes = BytesOf(header);
    EXPECT_EQ(Slice(headerBytes, 16, 6), Hex("5F 04 00 00 | 00 00"));
    // 1119 is the DataSize from the header. Reading exactly that many bytes keeps the stream
    // aligned on the next command.
    std::vector<uint8_t> record(1119);
    client.Socket().ReadExact(record.data(), record.size());

    EXPECT_EQ(U32At(record, 0), 1u);                          // UID: first account
    // Strings in the record are a length byte followed by the characters: "Full name of teacher"
    // has 20 characters (0x14), so the slice is 1 + 20 = 21 bytes.
    EXPECT_EQ(Slice(record, 29, 21), Hex("14 'Full name of teacher'"));
    EXPECT_EQ(U32At(record, 647), 1000u);                     // UserTypeID
    EXPECT_EQ(record[663], 0) << "the password field must stay empty";
    // Both the first byte and all 51 bytes of the password field are checked, so no leftover
    // characters can hide behind a zero length.
    EXPECT_EQ(Slice(record, 663, 51), Fill(51, 0));
    EXPECT_EQ(U32At(record, 991), 1000u);                     // E_UserStatusID: moderator rights
    EXPECT_GE(record[1036], 16) << "a server session identifier";
    EXPECT_EQ(record[1067], 0);                               // online
    EXPECT_EQ(Slice(record, 1068, 8), Hex("07 'teacher'"));
}

TEST_F(ServerSessionTest, RefusedLoginsGetTheirCodeAndTheConnectionEnds) {
    struct Case {
        const char* user;
        const char* password;
        uint16_t code;
    };
    // Every refused login must end the connection, whichever code it carries. Giving an unknown
    // name the same code as a wrong password keeps the reply from telling the two apart.
    const Case cases[] = {
        {"alice", "wrong", 31},     // wrong password
        {"nobody", "alice-pw", 31}, // unknown user: the same answer
        {"alice", "", 31},
        {"dave", "dave-pw", 28},    // account expired
    };
    for (const Case& c : cases) {
        // Labels failures with the user name, since all cases run in one loop.
        SCOPED_TRACE(c.user);
        // A fresh client for each case, because the server closes the connection after each
        // refusal.
        RawClient client(server.Port());
        EXPECT_EQ(client.Login(c.user, c.password), c.code);
        EXPECT_TRUE(client.ReadsEndOfStream());
    }
}

TEST_F(ServerSessionTest, RoomEntryReplyCarriesRoomHeaderAndRecord) {
    RawClient client(server.Port());
    ASSERT_EQ(client.Login("alice", "alice-pw"), 0);
    const Received reply = client.EnterRoom(kRoom);
    EXPECT_EQ(+reply.header.Result, 0);
    EXPECT_EQ(+reply.header.RoomIndex, 1001);
    // The reply is a 54-byte leading part, the 1430-byte room record, then the entering user's
    // 1119-byte record, the same size as the record returned at login.
    ASSERT_EQ(reply.payload.size(), 54u + 1430u + 1119u);
    const size_t room = 54, record = 54 + 1430;
    EXPECT_EQ(Slice(reply.payload, room, 4), Hex("E9 03 00 00"));            // ID 1001
    EXPECT_EQ(Slice(reply.payload, room + 4, 10), Hex("09 'Test room'"));    // Name
    // Alice is the only member, so the count is 1.
    EXPECT_EQ(U32At(reply.payload, room + 743), 1u);                         // _CountNow
    EXPECT_EQ(U32At(reply.payload, room + 1355), 2u);                        // DefaultAudioCodecID
    EXPECT_EQ(U32At(reply.payload, room + 1363), 3u);                        // MikesCount
    EXPECT_EQ(reply.payload[room + 896], 0) << "no secret code goes out";
    EXPECT_EQ(U32At(reply.payload, record + 0), client.Uid());
    EXPECT_EQ(U32At(reply.payload, record + 4), 1001u);                      // RoomIndex
}

TEST_F(ServerSessionTest, RoomEntryRefusals) {
    // Alice fills the small room first; its capacity is 1 in the test configuration, so bob's
    // entry there must be refused as full.
    auto first = InRoom("alice", kSmallRoom);
    RawClient client(server.Port());
    ASSERT_EQ(client.Login("bob", "bob-pw"), 0);

    // 4242 is not a configured room, so this is the unknown-room refusal.
    const Received unknown = client.EnterRoom(4242);
    EXPECT_EQ(+unknown.header.Result, 18);
    EXPECT_EQ(+unknown.header.DataSize, 0);

    const Received full = client.EnterRoom(kSmallRoom);
    EXPECT_EQ(+full.header.Result, 51);
    EXPECT_EQ(+full.header.DataSize, 0);

    EXPECT_EQ(+client.EnterRoom(kRoom).header.Result, 0) << "a refusal leaves the client able to try again";
    EXPECT_TRUE(first->Sync().empty()) << "nobody in the small room heard of the refused entries";
}

TEST_F(ServerSessionTest, MembersSeeEachOtherArriveAndLeave) {
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");

    // Bob entered after alice, so alice is the one who hears the arrival.
    const Received joined = alice->ReadUntil(cmd::NotifyLoginEx);
    EXPECT_EQ(+joined.header.UserID, bob->Uid());
    EXPECT_EQ(+joined.header.RoomIndex, 1001);
    // A 761-byte client record followed by a 15-byte status packet for the same user.
    ASSERT_EQ(joined.payload.size(), 761u + 15u);
    EXPECT_EQ(U32At(joined.payload, 0), bob->Uid());
    // "Full name of bob" is 16 characters (0x10), so the slice is 1 + 16 = 17 bytes; the user name
    // at 710 is 1 + 3 = 4.
    EXPECT_EQ(Slice(joined.payload, 25, 17), Hex("10 'Full name of bob'"));
    EXPECT_EQ(Slice(joined.payload, 710, 4), Hex("03 'bob'"));
    EXPECT_EQ(U32At(joined.payload, 761), bob->Uid());       // status packet
    EXPECT_EQ(joined.payload[761 + 5], msForbidden);         // participants wait for the microphone

    // The attendee list: the count record, then everyone, the asker included.
    bob->Send(cmd::GetClientIDs);
    const Received list = bob->ReadUntil(cmd::GetClientIDs);
    // Three 761-byte slots: the count record, whose first value is 2, then alice and bob in the
    // order they entered.
    ASSERT_EQ(list.payload.size(), 761u * 3);
    EXPECT_EQ(Slice(list.payload, 0, 8), Hex("02 00 00 00 00 00 00 00"));
    EXPECT_EQ(U32At(list.payload, 761), alice->Uid());
    EXPECT_EQ(U32At(list.payload, 761 * 2), bob->Uid());

    bob->Send(cmd::GetClientStatusPack);
    const Received status = bob->ReadUntil(cmd::GetClientStatusPack);
    // One 15-byte status packet per member, so bob's, the second, starts at offset 15.
    ASSERT_EQ(status.payload.size(), 15u * 2);
    EXPECT_EQ(U32At(status.payload, 15), bob->Uid());

    const uint32_t bobUid = bob->Uid();
    // Destroying the client closes its socket. Alice's departure notice then names bob's UID,
    // saved before the reset, and has an empty payload.
    bob.reset(); // disconnects
    const Received left = alice->ReadUntil(cmd::PartNotify);
    EXPECT_EQ(+left.header.UserID, bobUid);
    EXPECT_EQ(+left.header.RoomIndex, 1001);
    EXPECT_EQ(+left.header.DataSize, 0);
}

TEST_F(ServerSessionTest, MovingToAnotherRoomTellsTheOldRoom) {
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");
    (void)alice->ReadUntil(cmd::NotifyLoginEx);
    // Entering another room while still in kRoom counts as leaving kRoom, so alice must get a
    // departure notice.
    EXPECT_EQ(+bob->EnterRoom(kSmallRoom).header.Result, 0);
    const Received left = alice->ReadUntil(cmd::PartNotify);
    EXPECT_EQ(+left.header.UserID, bob->Uid());
}

TEST_F(ServerSessionTest, AKickWorksOnlyFromAModerator) {
    auto teacher = InRoom("teacher");
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");
    // The kick payload is the 4-byte target UID followed by a 50-byte reason field: length byte
    // 0x0A, the 10 characters, then 39 padding bytes (1 + 10 + 39 = 50).
    std::vector<uint8_t> kick = Int32Bytes(static_cast<int32_t>(bob->Uid()));
    const auto reason = Concat({Hex("0A 'Be quiet!!'"), Fill(39)});
    kick.insert(kick.end(), reason.begin(), reason.end());

    alice->Send(cmd::Kick, kick);
    (void)alice->Sync(); // the server has handled the kick
    // Alice's Sync above acts as a barrier, so an empty result here means the server dropped the
    // kick rather than still processing it.
    EXPECT_EQ(Ids(bob->Sync()), std::vector<uint16_t>{}) << "a participant's kick is ignored";

    teacher->Send(cmd::Kick, kick);
    // Read, not ReadUntil: the kick must be the very next command bob gets, and nothing else comes
    // before the connection closes.
    const Received removed = bob->Read();
    EXPECT_EQ(+removed.header.CommandID, cmd::Kick);
    EXPECT_EQ(+removed.header.UserID, teacher->Uid());
    EXPECT_EQ(removed.payload, kick) << "target UID, then the reason as the moderator wrote it";
    EXPECT_TRUE(bob->ReadsEndOfStream());
    EXPECT_EQ(+alice->ReadUntil(cmd::PartNotify).header.UserID, bob->Uid());
}

TEST_F(ServerSessionTest, ASecondLoginDisconnectsTheFirst) {
    auto first = InRoom("alice");
    auto teacher = InRoom("teacher");
    auto second = std::make_unique<RawClient>(server.Port());
    // The second connection only logs in; the first session is ended before it even enters a room.
    ASSERT_EQ(second->Login("alice", "alice-pw"), 0);

    const Received notice = first->ReadUntil(cmd::DualUserDisconnect);
    EXPECT_EQ(+notice.header.DataSize, 0);
    EXPECT_TRUE(first->ReadsEndOfStream());
    // The teacher in the room sees the first session leave under its own UID.
    EXPECT_EQ(+teacher->ReadUntil(cmd::PartNotify).header.UserID, first->Uid());

    EXPECT_EQ(+second->EnterRoom(kRoom).header.Result, 0) << "the new login carries on";
    EXPECT_EQ(+teacher->ReadUntil(cmd::NotifyLoginEx).header.UserID, second->Uid());
}

TEST_F(ServerSessionTest, ABrokenStreamClosesOnlyThatClient) {
    struct Case {
        const char* what;
        int32_t dataSize;
        uint16_t commandID;
    };
    // Each case must close only bob's connection. The second case is 67,108,865 bytes, one byte
    // over the 64 MiB limit. The last two send fewer bytes than the command's fixed fields need (a
    // kick needs 4 + 50).
    const Case cases[] = {
        {"negative DataSize", -1, cmd::TextMessage},
        {"DataSize above 64 MiB", 64 * 1024 * 1024 + 1, cmd::TextMessage},
        {"room entry shorter than its room identifier", 2, cmd::JoinVirtualRoom},
        {"kick shorter than its reason field", 10, cmd::Kick},
    };
    auto alice = InRoom("alice");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bob for each case, since the previous one was cut off; the same account can log
        // in again.
        auto bob = InRoom("bob");
        TCommand header = FillCommand(c.commandID, bob->Uid(), 1001);
        header.DataSize = c.dataSize;
        bob->SendHeader(header);
        // Only the short payloads are sent. For the negative and oversized sizes the server must
        // close the connection on the header alone.
        if (c.dataSize > 0 && c.dataSize < 100) bob->SendRaw(Fill(static_cast<size_t>(c.dataSize)).data(), static_cast<size_t>(c.dataSize));
        EXPECT_TRUE(bob->ReadsEndOfStream());
        EXPECT_EQ(+alice->ReadUntil(cmd::PartNotify).header.UserID, bob->Uid());
        alice->Send(cmd::GetClientIDs);
        // The count record's first value is 1, so only alice is left and she is still being
        // served.
        EXPECT_EQ(U32At(alice->ReadUntil(cmd::GetClientIDs).payload, 0), 1u) << "the other member is served on";
    }
}

TEST_F(ServerSessionTest, RelayedCommandsCarryTheSendersUid) {
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");
    (void)alice->ReadUntil(cmd::NotifyLoginEx);
    // A typing notice: known to the protocol, no handler of its own.
    const auto payload = Hex("01 00 00 00");
    // The header claims user 4711. The server must overwrite it with alice's real UID before
    // relaying.
    alice->Send(cmd::TypeNotification, payload, /*userID=*/4711);

    const Received relayed = bob->ReadUntil(cmd::TypeNotification);
    EXPECT_EQ(+relayed.header.UserID, alice->Uid()) << "a sender cannot speak for somebody else";
    EXPECT_EQ(+relayed.header.RoomIndex, 1001);
    EXPECT_EQ(relayed.payload, payload);
    // The relay goes to everyone in the room except the sender.
    EXPECT_EQ(Ids(alice->Sync()), std::vector<uint16_t>{}) << "the sender does not get its own command back";
}

TEST_F(ServerSessionTest, WhatTheRelayPassesOn) {
    auto teacher = InRoom("teacher");
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");
    (void)bob->Sync();
    struct Case {
        const char* what;
        RawClient* sender;
        uint16_t commandID;
        std::vector<uint8_t> payload;
        bool passedOn;
    };
    const Case cases[] = {
        {"pointer from anyone", alice.get(), cmd::SendPointer, Fill(17, 1), true},
        {"motion from anyone", alice.get(), cmd::UserMotion, Int32Bytes(4), true},
        {"microphone grant from a moderator", teacher.get(), cmd::GiveVoice, Int32Bytes(3), true},
        {"microphone grant from a participant", alice.get(), cmd::GiveVoice, Int32Bytes(3), false},
        {"clearing the chat from a participant", alice.get(), cmd::ClearTextChatLog, {}, false},
        {"a forged departure", alice.get(), cmd::PartNotify, {}, false},
        {"a forged second-login notice", alice.get(), cmd::DualUserDisconnect, {}, false},
        {"a forged join notice", alice.get(), cmd::NotifyLoginEx, Fill(776), false},
        {"a request meant for the server", alice.get(), cmd::XGetActiveBoard, {}, false},
        {"a voice packet on the session connection", alice.get(), cmd::VoiceData, Fill(32), false},
        {"an identifier the protocol does not have", alice.get(), 9999, Fill(8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.sender->Send(c.commandID, c.payload);
        (void)c.sender->Sync();
        const auto received = bob->Sync();
        if (c.passedOn) {
            // Exactly one command, unchanged, stamped with the sender's UID; anything else means
            // the relay added, dropped or altered something.
            ASSERT_EQ(Ids(received), std::vector<uint16_t>{c.commandID});
            EXPECT_EQ(received[0].payload, c.payload);
            EXPECT_EQ(+received[0].header.UserID, c.sender->Uid());
        } else {
            EXPECT_EQ(Ids(received), std::vector<uint16_t>{});
        }
    }
}

TEST_F(ServerSessionTest, ContentsDoneGoesOnlyToItsAddressee) {
    auto teacher = InRoom("teacher");
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");
    (void)teacher->Sync();
    (void)alice->Sync();
    // The payload names the addressee by UID. The teacher receives it with bob as sender, and
    // alice, also in the room, must get nothing.
    bob->Send(cmd::ContentsDone, Int32Bytes(static_cast<int32_t>(teacher->Uid())));
    const Received done = teacher->ReadUntil(cmd::ContentsDone);
    EXPECT_EQ(+done.header.UserID, bob->Uid());
    (void)bob->Sync();
    EXPECT_EQ(Ids(alice->Sync()), std::vector<uint16_t>{});
}

TEST_F(ServerSessionTest, AnswersToStatusQuestions) {
    auto teacher = InRoom("teacher");
    auto alice = InRoom("alice");

    alice->Send(cmd::GetChatStatus);
    // Chat and notes status both start at 0 in a new room.
    EXPECT_EQ(alice->ReadUntil(cmd::GetChatStatus).payload, Hex("00 00 00 00"));
    alice->Send(cmd::GetNotesStatus);
    EXPECT_EQ(alice->ReadUntil(cmd::GetNotesStatus).payload, Hex("00 00 00 00"));

    alice->Send(cmd::SetChatStatus, Int32Bytes(3));
    (void)alice->Sync();
    // The teacher's queue holds only alice's arrival, so the participant's change was neither
    // applied nor broadcast.
    EXPECT_EQ(Ids(teacher->Sync()), (std::vector<uint16_t>{cmd::NotifyLoginEx})) << "a participant cannot change it";

    teacher->Send(cmd::SetChatStatus, Int32Bytes(1));
    // Unlike a relayed command, a status change also comes back to the moderator who sent it.
    EXPECT_EQ(teacher->ReadUntil(cmd::SetChatStatus).payload, Hex("01 00 00 00")) << "the moderator too";
    EXPECT_EQ(alice->ReadUntil(cmd::SetChatStatus).payload, Hex("01 00 00 00"));
    alice->Send(cmd::GetChatStatus);
    EXPECT_EQ(alice->ReadUntil(cmd::GetChatStatus).payload, Hex("01 00 00 00"));

    alice->Send(cmd::GetRemotePorts);
    const Received ports = alice->ReadUntil(cmd::GetRemotePorts);
    ASSERT_EQ(ports.payload.size(), 8u);
    // The first 4 of the 8 bytes carry the port the voice data goes to, which here is the same
    // port as the session connection.
    EXPECT_EQ(U32At(ports.payload, 0), server.Port()) << "voice comes to this same port";

    alice->Send(cmd::GetAccountAdditionalData);
    const Received account = alice->ReadUntil(cmd::GetAccountAdditionalData);
    ASSERT_EQ(account.payload.size(), 604u);
    EXPECT_EQ(U32At(account.payload, 264), 1u); // ModeratorsCount
}

TEST_F(ServerSessionTest, ModeratorStatusChangesReachTheWholeRoom) {
    auto teacher = InRoom("teacher");
    auto alice = InRoom("alice");
    // Target UID, then 1000, the same value the login record carries for moderator rights. Both
    // the sender and the target get the change back unchanged.
    std::vector<uint8_t> promote = Concat({Int32Bytes(static_cast<int32_t>(alice->Uid())), Int32Bytes(1000)});
    teacher->Send(cmd::ToggleModeratorStatus, promote);
    EXPECT_EQ(teacher->ReadUntil(cmd::ToggleModeratorStatus).payload, promote);
    EXPECT_EQ(alice->ReadUntil(cmd::ToggleModeratorStatus).payload, promote);

    // Now a moderator, alice may remove the teacher.
    std::vector<uint8_t> kick = Concat({Int32Bytes(static_cast<int32_t>(teacher->Uid())), Fill(50)});
    // The kick works only because the promotion above was applied; a participant's kick would be
    // ignored.
    alice->Send(cmd::Kick, kick);
    EXPECT_EQ(+teacher->ReadUntil(cmd::Kick).header.UserID, alice->Uid());
}

TEST_F(ServerSessionTest, OtherConnectionKindsAreClosedForNow) {
    for (uint8_t type : {uint8_t{252}, uint8_t{253}, uint8_t{7}}) {
        SCOPED_TRACE(int{type});
        // Each of these connection types passes the version exchange with result 0 and is then
        // closed.
        RawClient client(server.Port(), type);
        EXPECT_EQ(client.VersionResult(), 0);
        EXPECT_TRUE(client.ReadsEndOfStream());
    }
}

TEST(ServerLimitsTest, ASilentClientIsDroppedAfterTheOpeningTimeout) {
    auto options = TestOptions();
    options.openingTimeout = std::chrono::milliseconds(200);
    TestServer server(options);
    TcpSocket socket;
    socket.Connect("127.0.0.1", server.Port(), std::chrono::seconds(5));
    // The 10-second read timeout is far above the 200 ms opening timeout, so a Closed error comes
    // from the server dropping the client, not from the client giving up.
    socket.SetReadTimeout(std::chrono::seconds(10));
    uint8_t byte = 0;
    try {
        socket.ReadExact(&byte, 1);
        FAIL() << "the server sent something to a silent client";
    } catch (const SocketError& error) {
        EXPECT_EQ(error.kind(), SocketError::Kind::Closed);
    }
}

TEST(ServerLimitsTest, ListensOnEveryPortGiven) {
    auto options = TestOptions();
    options.ports = {0, 0};
    // Server is used directly because TestServer exposes only the first bound port. Each port 0
    // asks the system for a free port, which yields two different ports.
    server::Server server(TestConfig(), options);
    server.Start();
    ASSERT_EQ(server.BoundPorts().size(), 2u);
    EXPECT_NE(server.BoundPorts()[0], server.BoundPorts()[1]);
    std::thread loop([&] { server.Run(); });
    for (uint16_t port : server.BoundPorts()) {
        RawClient client(port);
        EXPECT_EQ(client.Login("alice", "alice-pw"), 0);
    }
    // Stop before join, the same order TestServer's destructor uses, so that Run returns.
    server.Stop();
    loop.join();
}

TEST(ServerLimitsTest, ALoggedInClientMustKeepTalking) {
    auto options = TestOptions();
    options.idleTimeout = std::chrono::seconds(1);
    TestServer server(options);
    RawClient talker(server.Port());
    ASSERT_EQ(talker.Login("alice", "alice-pw"), 0);
    RawClient silent(server.Port());
    ASSERT_EQ(silent.Login("bob", "bob-pw"), 0);
    // Heartbeats far more often than the limit keep the talker in.
    for (int i = 0; i < 15; ++i) {
        talker.Send(cmd::HeartBeat);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(silent.ReadsEndOfStream());
    EXPECT_TRUE(talker.Sync().empty()) << "still served";
}

TEST(ServerLimitsTest, AFullServerSaysSoInTheVersionExchange) {
    auto options = TestOptions();
    options.maxConnections = 1;
    TestServer server(options);
    // The first client holds the only connection slot for as long as it stays open.
    RawClient first(server.Port());
    EXPECT_EQ(first.VersionResult(), 0);
    RawClient second(server.Port());
    // The refusal comes as the version exchange's result, after which the connection is closed.
    EXPECT_EQ(second.VersionResult(), 53);
    EXPECT_TRUE(second.ReadsEndOfStream());
}

TEST(ServerLimitsTest, AMemberThatDoesNotReadIsDroppedAndTheRoomGoesOn) {
    auto options = TestOptions();
    // The cap is 256 KiB. 1000 pointers of 60 KiB come to about 60 MiB, which far exceeds both the
    // socket buffers and the cap.
    options.writeQueueCap = 256 * 1024;
    TestServer server(options);
    RawClient alice(server.Port());
    alice.LoginAndEnter("alice", "alice-pw", kRoom);
    RawClient bob(server.Port()); // never reads from here on
    bob.LoginAndEnter("bob", "bob-pw", kRoom);
    (void)alice.ReadUntil(cmd::NotifyLoginEx);

    // Far more than the socket buffers hold, so bob's queue passes the cap.
    const std::vector<uint8_t> pointer(60 * 1024, 0x5A);
    for (int i = 0; i < 1000; ++i) alice.Send(cmd::SendPointer, pointer);
    EXPECT_EQ(+alice.ReadUntil(cmd::PartNotify).header.UserID, bob.Uid());
    // After bob is dropped nothing else is waiting, so alice is still served normally.
    EXPECT_TRUE(alice.Sync().empty());
}

} // namespace
