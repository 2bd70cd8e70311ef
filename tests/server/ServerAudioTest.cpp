// The server's side of live audio: voice connections that must prove they
// belong to a session member of the room, audio relayed only from the
// speaker, and the speaking channel, speaker count and codec.
#include "RawClient.h"
#include "TestServer.h"

#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"
#include "protocol/VersionExchange.h"
#include "server/Connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace kovira;
using namespace kovira::test;

namespace {

// Headers carry only the low 16 bits of the room, as RawClient::Send also does.
constexpr uint16_t kRoomIndex = kRoom & 0xFFFF;

// A payload under 4 bytes fails the expectation and yields 0.
int32_t Int32Of(const Received& r) {
    int32_t value = 0;
    EXPECT_GE(r.payload.size(), 4u);
    if (r.payload.size() >= 4) std::memcpy(&value, r.payload.data(), 4);
    return value;
}

class ServerAudioTest : public ::testing::Test {
protected:
    // Subclasses such as QuietServerAudioTest pass other options here.
    explicit ServerAudioTest(server::ServerOptions options = TestOptions()) : server(std::move(options)) {}

    TestServer server;

    // These are heap objects so a test can reset one to end its session.
    std::unique_ptr<RawClient> InRoom(const std::string& user) {
        auto client = std::make_unique<RawClient>(server.Port());
        client->LoginAndEnter(user, PasswordOf(user), kRoom);
        return client;
    }

    // A voice connection's login; returns the client and the answer's result.
    std::pair<std::unique_ptr<RawClient>, uint16_t> VoiceLogin(uint32_t uid, const std::string& password,
                                                               uint16_t room = kRoomIndex) {
        // The version exchange runs as ctVoice. The VoiceLoginRecord is then sent with no TCommand
        // header, and the answer's Result is returned (0 means accepted).
        auto voice = std::make_unique<RawClient>(server.Port(), ctVoice);
        server::VoiceLoginRecord record{};
        record.login.UID = uid;
        record.login.Password.SetText(password);
        record.roomIndex = room;
        voice->SendRaw(&record, sizeof record);
        const Received answer = voice->Read();
        return {std::move(voice), answer.header.Result};
    }

    // A nonzero result is reported as a failure, but the client is returned anyway.
    std::unique_ptr<RawClient> Voice(const RawClient& session, const std::string& user) {
        auto [voice, result] = VoiceLogin(session.Uid(), PasswordOf(user));
        EXPECT_EQ(result, 0);
        return std::move(voice);
    }
};

// Everything the server sent on a voice connection before it answered a keepalive.
std::vector<Received> SyncVoice(RawClient& voice) {
    // The keepalive reply works as a barrier on the voice connection, the same way GetChatStatus
    // does in RawClient::Sync.
    voice.Send(cmd::PingPong);
    std::vector<Received> before;
    for (;;) {
        Received r = voice.Read();
        if (r.header.CommandID == cmd::PingPong) return before;
        before.push_back(std::move(r));
    }
}

// Carol is logged in but never enters a room, so her UID exists without room membership.
TEST_F(ServerAudioTest, VoiceLoginNeedsTheMembersOwnPasswordInTheirRoom) {
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");
    auto carol = std::make_unique<RawClient>(server.Port());
    ASSERT_EQ(carol->Login("carol", PasswordOf("carol")), 0); // logged in, in no room
    struct Case {
        uint32_t uid;
        std::string password;
        uint16_t room;
        uint16_t result;
    } cases[] = {
        {alice->Uid(), "wrong", kRoomIndex, 31},
        {alice->Uid(), PasswordOf("bob"), kRoomIndex, 31},         // somebody else's password
        {alice->Uid(), PasswordOf("alice"), kSmallRoom & 0xFFFF, 31}, // another room
        {carol->Uid(), PasswordOf("carol"), kRoomIndex, 31},        // not in the room
        {4242, "x", kRoomIndex, 31},                                // nobody
        {alice->Uid(), PasswordOf("alice"), kRoomIndex, 0},
    };
    for (const Case& c : cases) {
        auto [voice, result] = VoiceLogin(c.uid, c.password, c.room);
        EXPECT_EQ(result, c.result) << c.uid << " " << c.password;
        // A refused voice login must also close the connection, not just answer 31.
        if (c.result != 0) {
            EXPECT_TRUE(voice->ReadsEndOfStream());
        }
    }
}

TEST_F(ServerAudioTest, AudioGoesOnlyFromTheSpeakerToTheRoomsOthers) {
    auto teacher = InRoom("teacher");
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");
    auto teacherVoice = Voice(*teacher, "teacher");
    auto aliceVoice = Voice(*alice, "alice");
    auto bobVoice = Voice(*bob, "bob");
    const std::vector<uint8_t> packet = {1, 2, 3, 4, 5, 6, 7, 8};

    // Syncing the sender first ensures the server has handled the packet before alice's connection
    // is checked for nothing.
    teacherVoice->Send(cmd::VoiceData, packet); // no speaking channel yet
    SyncVoice(*teacherVoice);
    EXPECT_TRUE(SyncVoice(*aliceVoice).empty());

    // The grant goes to every session in the room, the requester included, with the speaker's UID.
    teacher->Send(cmd::ObtainSpeakingChannel);
    for (RawClient* c : {teacher.get(), alice.get(), bob.get()}) {
        const Received granted = c->ReadUntil(cmd::ObtainSpeakingChannel);
        EXPECT_EQ(+granted.header.UserID, teacher->Uid());
        EXPECT_EQ(+granted.header.Result, 0);
    }
    teacherVoice->Send(cmd::VoiceData, packet);
    // Each listener gets exactly one relayed copy, carrying the speaker's UID and the room index,
    // with the payload unchanged.
    for (RawClient* v : {aliceVoice.get(), bobVoice.get()}) {
        const auto got = SyncVoice(*v);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(+got[0].header.CommandID, cmd::VoiceDataRelayed);
        EXPECT_EQ(+got[0].header.UserID, teacher->Uid());
        EXPECT_EQ(+got[0].header.RoomIndex, kRoomIndex);
        EXPECT_EQ(got[0].payload, packet);
    }
    EXPECT_TRUE(SyncVoice(*teacherVoice).empty()); // nobody hears themselves

    teacher->Send(cmd::ReleaseSpeakingChannel);
    // Waiting for alice to see the release ensures the server has processed it before the next
    // packet is sent.
    EXPECT_EQ(+alice->ReadUntil(cmd::ReleaseSpeakingChannel).header.UserID, teacher->Uid());
    teacherVoice->Send(cmd::VoiceData, packet);
    SyncVoice(*teacherVoice);
    EXPECT_TRUE(SyncVoice(*aliceVoice).empty());
}

TEST_F(ServerAudioTest, SpeakingChannelNeedsTheRightAndAFreeMicrophone) {
    auto teacher = InRoom("teacher");
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");
    alice->Send(cmd::ObtainSpeakingChannel);
    // Alice has no right to speak yet, so her request gets 31.
    EXPECT_EQ(+alice->ReadUntil(cmd::ObtainSpeakingChannel).header.Result, 31);

    teacher->Send(cmd::GiveVoice, Int32Bytes(static_cast<int32_t>(alice->Uid())));
    EXPECT_EQ(+alice->ReadUntil(cmd::GiveVoice).header.UserID, teacher->Uid());
    // Alice's request is ignored without a broadcast, so the first UpdateMikes alice reads is the
    // teacher's 9, clamped to 5.
    alice->Send(cmd::UpdateMikes, Int32Bytes(1)); // participants cannot change the count
    teacher->Send(cmd::UpdateMikes, Int32Bytes(9)); // clamped to 5
    EXPECT_EQ(Int32Of(alice->ReadUntil(cmd::UpdateMikes)), 5);
    teacher->Send(cmd::UpdateMikes, Int32Bytes(1));
    // Bob has not read yet, so he first sees the earlier 5, then the 1.
    EXPECT_EQ(Int32Of(bob->ReadUntil(cmd::UpdateMikes)), 5);
    EXPECT_EQ(Int32Of(bob->ReadUntil(cmd::UpdateMikes)), 1);

    alice->Send(cmd::ObtainSpeakingChannel);
    const Received granted = bob->ReadUntil(cmd::ObtainSpeakingChannel);
    EXPECT_EQ(+granted.header.UserID, alice->Uid());
    EXPECT_EQ(+granted.header.Result, 0);
    // With one microphone and alice holding it, the teacher first reads alice's earlier grant and
    // then his own refusal, code 54.
    teacher->Send(cmd::ObtainSpeakingChannel);
    EXPECT_EQ(+teacher->ReadUntil(cmd::ObtainSpeakingChannel).header.UserID, alice->Uid());
    const Received full = teacher->ReadUntil(cmd::ObtainSpeakingChannel);
    EXPECT_EQ(+full.header.UserID, teacher->Uid());
    EXPECT_EQ(+full.header.Result, 54);

    // Withdrawing the right ends her turn and frees the microphone.
    teacher->Send(cmd::BanVoice, Int32Bytes(static_cast<int32_t>(alice->Uid())));
    // The release carries alice's UID, and the microphone is then free for the teacher.
    EXPECT_EQ(+bob->ReadUntil(cmd::ReleaseSpeakingChannel).header.UserID, alice->Uid());
    teacher->Send(cmd::ObtainSpeakingChannel);
    const Received now = bob->ReadUntil(cmd::ObtainSpeakingChannel);
    EXPECT_EQ(+now.header.UserID, teacher->Uid());
    EXPECT_EQ(+now.header.Result, 0);
}

TEST_F(ServerAudioTest, OnlyModeratorsChangeTheCodecAndOnlyToUsableOnes) {
    auto teacher = InRoom("teacher");
    auto alice = InRoom("alice");
    // Alice's participant request is refused with 31 under her own UID. The moderator's codec 0 is
    // also refused with 31, and codec 3 is broadcast with 3 in its payload.
    alice->Send(cmd::UpdateAudioCodec, Int32Bytes(3));
    const Received refused = alice->ReadUntil(cmd::UpdateAudioCodec);
    EXPECT_EQ(+refused.header.Result, 31);
    EXPECT_EQ(+refused.header.UserID, alice->Uid());
    teacher->Send(cmd::UpdateAudioCodec, Int32Bytes(0));
    EXPECT_EQ(+teacher->ReadUntil(cmd::UpdateAudioCodec).header.Result, 31);
    teacher->Send(cmd::UpdateAudioCodec, Int32Bytes(3));
    const Received changed = alice->ReadUntil(cmd::UpdateAudioCodec);
    EXPECT_EQ(+changed.header.Result, 0);
    EXPECT_EQ(Int32Of(changed), 3);
}

TEST_F(ServerAudioTest, OversizedVoiceCommandsAndEndedSessionsCloseTheVoiceConnection) {
    auto alice = InRoom("alice");
    auto bob = InRoom("bob");
    auto aliceVoice = Voice(*alice, "alice");
    auto bobVoice = Voice(*bob, "bob");
    // 16 × 1024 + 1 is 16,385, one byte more than 16 KiB. Only the header is sent, and the
    // announcement alone must close the connection.
    TCommand header{};
    header.CommandID = cmd::VoiceData;
    header.DataSize = 16 * 1024 + 1;
    aliceVoice->SendHeader(header);
    EXPECT_TRUE(aliceVoice->ReadsEndOfStream());
    // Bob's voice connection carries no traffic, so its closing must follow from the end of his
    // session.
    bob.reset(); // the session goes, its voice connection with it
    EXPECT_TRUE(bobVoice->ReadsEndOfStream());
}

// A server that drops connections after one quiet second.
class QuietServerAudioTest : public ServerAudioTest {
protected:
    // The idle limit is one second. Everything else comes from TestOptions.
    QuietServerAudioTest() : ServerAudioTest(ShortIdle()) {}
    static server::ServerOptions ShortIdle() {
        server::ServerOptions options = TestOptions();
        options.idleTimeout = std::chrono::seconds(1);
        return options;
    }
};

// A speaker's microphone that hears only silence sends nothing at all on the
// voice connection; the speaker must not lose it. A silent listener does.
TEST_F(QuietServerAudioTest, ASilentSpeakerKeepsTheVoiceConnectionWhileItsSessionTalks) {
    // Twenty-five rounds of 100 ms give 2.5 s, well past the one-second limit. The heartbeats keep
    // both sessions alive, while neither voice connection sends anything.
    auto teacher = InRoom("teacher");
    auto alice = InRoom("alice");
    auto teacherVoice = Voice(*teacher, "teacher");
    auto aliceVoice = Voice(*alice, "alice");
    teacher->Send(cmd::ObtainSpeakingChannel);
    ASSERT_EQ(+teacher->ReadUntil(cmd::ObtainSpeakingChannel).header.Result, 0);
    for (int i = 0; i < 25; ++i) { // 2.5 s: the sessions keep talking, the voice connections do not
        teacher->Send(cmd::HeartBeat);
        alice->Send(cmd::HeartBeat);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(aliceVoice->ReadsEndOfStream());
    // Getting the keepalive answer shows the teacher's voice connection is still open, with
    // nothing else queued on it.
    EXPECT_TRUE(SyncVoice(*teacherVoice).empty()) << "still served";
    teacher->Send(cmd::ReleaseSpeakingChannel);
    // Fifteen rounds give 1.5 s of silence after the release, so the teacher's voice connection
    // now exceeds the idle limit.
    for (int i = 0; i < 15; ++i) {
        teacher->Send(cmd::HeartBeat);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(teacherVoice->ReadsEndOfStream()) << "quiet without the channel";
}

} // namespace
