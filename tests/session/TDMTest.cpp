/*
 * Drives a full session against a scripted server on loopback. Each test starts a session, reads
 * the commands the client writes, delivers server commands back, and checks the session's fields,
 * the posted messages and what the user was shown. Together the tests fix the login bytes and the
 * order of the opening requests and of those after room entry. They also cover room-entry replies,
 * refusals, malformed commands, and when a closed connection counts as lost.
 */
#include "SessionFixture.h"
#include "protocol/ResultMessages.h"

namespace kovira {
namespace {

using namespace std::chrono_literals;
using test::ClientInfoBytes;
using test::EntryReply;
using test::Int32Bytes;
using test::PumpEventsUntil;
using test::ScriptedServer;
using test::ServerRecord;
using test::SessionTest;
using test::WireCommand;

TEST_F(SessionTest, LoginFallsBackToTheSecondPortAndSendsTheOpeningRequestsInOrder) {
    auto inputs = Inputs();
    // With nothing listening on the first port the connect fails, so the login must succeed
    // through port2, which then becomes the remote port.
    inputs.port = test::FreeLoopbackPort(); // nobody listens there
    inputs.port2 = server.port();
    inputs.token = "one-time";
    TcpSocket connection = Start(inputs);
    ASSERT_EQ(started, true);
    EXPECT_EQ(dm.RemotePort, server.port());
    // Each credential is a length byte then its text, padded to 51 bytes in all, after four
    // leading zero bytes.
    EXPECT_EQ(test::BytesOf(login), test::Concat({test::Hex("00 00 00 00 02 'pw'"), test::Fill(48),
                                                  test::Hex("05 'alice'"), test::Fill(45)}));

    const WireCommand token = Next(connection);
    EXPECT_EQ(+token.header.CommandID, cmd::Token);
    EXPECT_EQ(+token.header.UserID, 0u);
    // The token goes out with a four-byte length, 8 here, before its text, and carries user ID 0.
    EXPECT_EQ(token.payload, test::Hex("08 00 00 00 'one-time'"));
    const WireCommand speed = Next(connection);
    EXPECT_EQ(+speed.header.CommandID, cmd::SetServerConnectionSpeed);
    // The speed setting travels with its pacing rate; 1743531 is what PacingRateForSpeed gives for
    // 5242880.
    EXPECT_EQ(speed.payload, Int32Bytes({5242880, 1743531}));
    const WireCommand zone = Next(connection);
    EXPECT_EQ(+zone.header.CommandID, cmd::TimeZoneInfo);
    EXPECT_EQ(zone.payload, Int32Bytes({TimeZoneBiasMinutes()}));
    EXPECT_EQ(+Next(connection).header.CommandID, cmd::GetRemotePorts);
    const WireCommand join = Next(connection);
    EXPECT_EQ(+join.header.CommandID, cmd::JoinVirtualRoom);
    // The join uses user 42 and room 1500 from the server record that answered the login.
    EXPECT_EQ(+join.header.RoomIndex, 1500);
    EXPECT_EQ(+join.header.UserID, 42u);
    EXPECT_EQ(join.payload, Int32Bytes({1500}));

    // The server accepts the token: a reconnect would not send it again.
    Deliver(connection, cmd::Token, 0, 0);
    EXPECT_NE(dm.inputToken, "one-time");
}

TEST_F(SessionTest, RoomEntryThenEverythingThatFollowsIt) {
    TcpSocket connection = Start(Inputs());
    ASSERT_EQ(started, true);
    ReadUntil(connection, cmd::JoinVirtualRoom);
    Deliver(connection, cmd::JoinVirtualRoom, 42, 0, EntryReply(1500, ServerRecord(42, 1500)));
    ASSERT_TRUE(PumpEventsUntil([&] { return log.Has(wm::RoomEntryFinished, 0); }));
    EXPECT_EQ(dm.pblMasterRoomID, 1500);
    EXPECT_EQ(dm.MikesCount, 3);
    EXPECT_EQ(dm.AudioCodecID, 7);
    EXPECT_EQ(dm.RoomHdr.Name.Text(), "Physics");

    dm.RoomEntryFinished(0);
    EXPECT_TRUE(dm.InSession);
    seen.clear();
    const WireCommand chatLog = ReadUntil(connection, cmd::LoadTextChatLog);
    // The exact order of the requests sent after room entry is fixed here; adding, dropping or
    // moving one in RoomEntryFinished breaks this list.
    EXPECT_EQ(seen, (std::vector<uint16_t>{2, 152, 79, 81, 121, 119, 148, 115, 128, 139, 140, 95, 162}));
    EXPECT_EQ(chatLog.payload, Int32Bytes({20480}));
    using S = RoomEntryStep;
    EXPECT_EQ(ui.roomEntrySteps, (std::vector<S>{S::RefreshCaption, S::RemoveAllBoards, S::ClearRoomWindows,
                                                 S::ApplyRoomProperties, S::StartVoice, S::SetupModeratorControls,
                                                 S::OpenWelcome, S::BringToFront}));
    EXPECT_TRUE(log.Has(wm::ChatStatus, 3));
}

TEST_F(SessionTest, RoomEntryTakesTheRoomsBufferCountsOrFive) {
    struct Case {
        int32_t reserved1, reserved2, playback, mic;
    };
    // A positive room value is taken as the buffer count and zero or a negative value falls back
    // to 5: Reserved1 0 and Reserved2 -3 both give 5, while 8 and 2 are kept.
    for (const Case c : {Case{0, -3, 5, 5}, Case{8, 2, 8, 2}, Case{-1, 0, 5, 5}}) {
        dm.RoomHdr.Reserved1 = c.reserved1;
        dm.RoomHdr.Reserved2 = c.reserved2;
        dm.RoomEntryFinished(0);
        EXPECT_EQ(dm.glb_NumPlayBackBuffers, c.playback) << c.reserved1;
        EXPECT_EQ(dm.glb_NumMicBuffers, c.mic) << c.reserved2;
    }
}

TEST_F(SessionTest, RoomEntryRepliesThatChangeNothing) {
    TcpSocket connection = Start(Inputs());
    ASSERT_EQ(started, true);
    dm.pblMasterRoomID = 1500;
    // A breakout room keeps the master room; a short reply fails cleanly; a
    // refusal forgets the master room.
    Deliver(connection, cmd::JoinVirtualRoom, 42, 0, EntryReply(12, ServerRecord(42, 12)));
    // Room 12 differs from master room 1500, so only the header follows the reply.
    EXPECT_EQ(dm.pblMasterRoomID, 1500);
    EXPECT_EQ(+dm.RoomHdr.ID, 12);

    auto shortReply = EntryReply(1600, ServerRecord(42, 1600));
    // Without its last byte the reply is too short for a room entry: header and client record keep
    // room 12, and the failure is posted as OperationFailed.
    shortReply.pop_back();
    Deliver(connection, cmd::JoinVirtualRoom, 42, 0, shortReply);
    EXPECT_EQ(+dm.RoomHdr.ID, 12);
    EXPECT_EQ(+dm.ClientRec.RoomIndex, 12);
    ASSERT_TRUE(PumpEventsUntil([&] { return log.Has(wm::RoomEntryFinished, rc::OperationFailed); }));

    // A nonzero result code with no payload is a refusal, posted with its code, 18.
    Deliver(connection, cmd::JoinVirtualRoom, 42, 18);
    EXPECT_EQ(dm.pblMasterRoomID, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return log.Has(wm::RoomEntryFinished, 18); }));
    dm.pblStartOption = 2; // started from a join link: a refused entry ends the program
    dm.RoomEntryFinished(18);
    EXPECT_TRUE(ui.mainWindowClosed);
    EXPECT_EQ(ui.messages.back().text,
              "Access Denied ! [with response code: 18]\r\nError description is: \r\nInvalid Virtual Room Number.");
}

TEST_F(SessionTest, RefusedLoginAndUnreachableServer) {
    // Passing 28 to Start has the login refused with that code, which the message quotes together
    // with its description.
    Start(Inputs(), 28);
    EXPECT_EQ(started, false);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text,
              "Access Denied ! [with response code: 28]\r\nError description is: \r\nYour account has expired.");
    EXPECT_TRUE(ui.mainWindowClosed);

    HeadlessSessionUi otherUi;
    TDM other(otherUi);
    std::optional<bool> result;
    auto inputs = Inputs();
    inputs.port = test::FreeLoopbackPort();
    other.StartSession(inputs, [&](bool ok) { result = ok; });
    ASSERT_TRUE(PumpEventsUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, false);
    // An unreachable server shows result text 13, opens the settings once, then says the change
    // applies to the next login.
    ASSERT_EQ(otherUi.messages.size(), 2u);
    EXPECT_EQ(otherUi.messages[0].text, ResultText(13));
    EXPECT_EQ(otherUi.settingsOpened, 1);
    EXPECT_EQ(otherUi.messages[1].text, "The setting will take effect the next time you try to log in.");
}

TEST_F(SessionTest, AttendeesKicksAndMalformedCommands) {
    TcpSocket connection = Start(Inputs());
    ASSERT_EQ(started, true);
    // A join notice cut short is lost alone; the next one is read.
    auto cut = ClientInfoBytes(7, 1000);
    // At 100 bytes the notice is shorter than a client record, so it adds nobody.
    cut.resize(100);
    Deliver(connection, cmd::NotifyLoginEx, 0, 0, cut);
    EXPECT_EQ(dm.Attendees.Count(), 0u);
    auto moderator = ClientInfoBytes(7, 1000);
    // The extended notice carries a status packet after the client record.
    moderator.resize(moderator.size() + sizeof(TClientStatusPacket));
    Deliver(connection, cmd::NotifyLoginEx, 0, 0, moderator);
    Deliver(connection, cmd::NotifyLogin, 0, 0, ClientInfoBytes(8, 0));
    ASSERT_EQ(dm.Attendees.Count(), 2u);
    EXPECT_EQ(+dm.Attendees.All().front()->info.UID, 7u); // moderators first

    AnsiStr<49> reason{};
    reason.SetText("too noisy");
    auto kick = test::Concat({Int32Bytes({42}), test::BytesOf(reason)});
    Deliver(connection, cmd::Kick, 8, 0, kick); // a participant may not remove anybody
    Deliver(connection, cmd::Kick, 7, 0, kick);
    // Only sender 7's kick is honoured: it is posted with that sender's ID and its reason is
    // stored as text.
    ASSERT_TRUE(PumpEventsUntil([&] { return log.Has(wm::Kicked, 7); }));
    EXPECT_FALSE(log.Has(wm::Kicked, 8));
    EXPECT_EQ(dm.pblKickReason, "too noisy");

    Deliver(connection, cmd::PartNotify, 8, 0);
    EXPECT_EQ(dm.Attendees.Count(), 1u);

    Deliver(connection, cmd::DualUserDisconnect, 0, 0);
    EXPECT_EQ(ui.messages.back().text,
              "You were disconnected from the server because \r\nyour username was just used on another computer.");
}

TEST_F(SessionTest, KickReasonIsCutTo49Characters) {
    TcpSocket connection = Start(Inputs());
    ASSERT_EQ(started, true);
    // Outer blanks are trimmed first, then the 60 characters are cut to 49.
    dm.KickUser(8, "  " + std::string(60, 'r') + "  ");
    const WireCommand kick = ReadUntil(connection, cmd::Kick);
    // The payload is the user ID as four bytes, a length byte of 49 (0x31), then the 49
    // characters.
    EXPECT_EQ(kick.payload, test::Concat({test::Hex("08 00 00 00 31"), test::Fill(49, 'r')}));
}

TEST_F(SessionTest, ReconnectUsesTheEnteredCredentialsAndTheCurrentRoom) {
    TcpSocket first = Start(Inputs());
    ASSERT_EQ(started, true);
    // Moving to breakout room 12 before reconnecting shows that the reconnect rejoins the current
    // room, not the master room.
    Deliver(first, cmd::JoinVirtualRoom, 42, 0, EntryReply(12, ServerRecord(42, 12))); // a breakout room

    std::optional<bool> reconnected;
    dm.Reconnect([&](bool ok) { reconnected = ok; });
    TcpSocket second = server.Accept();
    ASSERT_TRUE(second.IsOpen());
    const auto again = ScriptedServer::Open(second, 0, ServerRecord(42, 12));
    EXPECT_EQ(again.Password.Text(), "pw");
    EXPECT_EQ(again.UserName.Text(), "alice");
    ASSERT_TRUE(PumpEventsUntil([&] { return reconnected.has_value(); }));
    EXPECT_EQ(reconnected, true);
    const WireCommand join = ReadUntil(second, cmd::JoinVirtualRoom);
    EXPECT_EQ(join.payload, Int32Bytes({12}));
    // The short wait gives a late report from the deliberately stopped first connection time to
    // arrive.
    PumpEventsUntil([] { return false; }, 50ms);
    EXPECT_FALSE(log.Has(wm::ConnectionStatus, kReaderEnded)) << "a deliberate stop is not a lost connection";

    second.Close(); // now the server goes away
    ASSERT_TRUE(PumpEventsUntil([&] { return log.Has(wm::ConnectionStatus, kReaderEnded); }));
}

TEST_F(SessionTest, WriterRequestsCarryNoTimeStamp) {
    TcpSocket connection = Start(Inputs());
    ASSERT_EQ(started, true);
    dm.Send_StartMic();
    dm.Send_StopMic();
    dm.Send_PauseRecorder();
    dm.Send_StopRecorder();
    for (uint16_t id : {cmd::ObtainSpeakingChannel, cmd::ReleaseSpeakingChannel, cmd::PauseRecorder, cmd::StopRecorder}) {
        const WireCommand command = ReadUntil(connection, id);
        // Each of these header-only requests has a zero time stamp but still the user ID and room
        // from the login.
        EXPECT_EQ(+command.header.TimeStamp, 0.0);
        EXPECT_EQ(+command.header.UserID, 42u);
        EXPECT_EQ(+command.header.RoomIndex, 1500);
        EXPECT_TRUE(command.payload.empty());
    }
    dm.Send_StartRecorder("Robot");
    const WireCommand start = ReadUntil(connection, cmd::StartRecorder);
    // The recorder start payload is 296 bytes and begins with the length-prefixed name.
    ASSERT_EQ(start.payload.size(), 296u);
    EXPECT_EQ(std::vector<uint8_t>(start.payload.begin(), start.payload.begin() + 6), test::Hex("05 'Robot'"));
}

TEST_F(SessionTest, ImpossibleDataSizeIsALostConnection) {
    TcpSocket connection = Start(Inputs());
    ASSERT_EQ(started, true);
    TCommand header{};
    header.CommandID = cmd::TextMessage;
    // One byte over the cap is not accepted as a command size: the reader ends and reports the
    // connection lost without any payload being sent.
    header.DataSize = kSessionDataSizeCap + 1;
    connection.WriteAll(&header, sizeof header);
    ASSERT_TRUE(PumpEventsUntil([&] { return log.Has(wm::ConnectionStatus, kReaderEnded); }));
}

} // namespace
} // namespace kovira
