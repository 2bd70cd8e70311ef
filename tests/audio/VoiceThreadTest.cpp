/*
 * Voice-thread tests run over real loopback TCP against a ScriptedServer, with MemoryAudioBackend
 * standing in for the sound devices and MessageSink collecting the window messages the thread
 * posts. VoiceFixture fills in a config, then Start builds and starts the thread, accepts its
 * connection and plays the server's half of the login through AcceptVoice. Tests then push packets
 * with SendVoice and wait by pumping Qt events until a message or player state appears. Packets
 * come from the stock libspeex encoder, so the thread's decoding is checked against an independent
 * reference.
 */
#include "StockSpeex.h"
#include "audio/MemoryAudio.h"
#include "audio/TVoiceThread.h"
#include "protocol/CommandIds.h"
#include "protocol/VersionExchange.h"
#include "session/ScriptedServer.h"
#include "session/WindowMessage.h"
#include "support/LocalServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace kovira {
namespace {

using namespace std::chrono_literals;
using test::ScriptedServer;

// Collects the window messages a voice thread posts.
class MessageSink : public QObject {
public:
    // Events other than window messages go to the base class so Qt keeps handling them; returning
    // true marks a window message as consumed.
    bool event(QEvent* e) override {
        if (e->type() != WindowMessageEvent::Type()) return QObject::event(e);
        auto* m = static_cast<WindowMessageEvent*>(e);
        messages.push_back({m->message(), m->wParam(), m->lParam()});
        return true;
    }
    bool Has(int message, qintptr wParam, qintptr lParam) const {
        for (const auto& m : messages)
            if (m[0] == message && m[1] == wParam && m[2] == lParam) return true;
        return false;
    }
    // Each entry holds the message, wParam and lParam, in that order.
    std::vector<std::array<qintptr, 3>> messages;
};

// Holds what the client sent after the version exchange, in the order it sent it.
struct VoiceLogin {
    TSimpleLoginStructure login{};
    uint16_t room = 0;
    uint8_t type = 0;
};

// The server's side of opening a voice connection.
VoiceLogin AcceptVoice(TcpSocket& connection, uint16_t result) {
    VoiceLogin seen;
    TVersionInfo version{};
    // The server answers with a header whose DataSize is the version's size, followed by the same
    // version bytes, so the client gets its own version back.
    ScriptedServer::ReadRaw(connection, &version, sizeof version);
    TCommand reply{};
    reply.DataSize = sizeof version;
    connection.WriteAll(&reply, sizeof reply);
    connection.WriteAll(&version, sizeof version);
    // These reads must follow the client's write order (one type byte, the login structure, then
    // the room), or every field after the first would be misread.
    ScriptedServer::ReadRaw(connection, &seen.type, 1);
    ScriptedServer::ReadRaw(connection, &seen.login, sizeof seen.login);
    ScriptedServer::ReadRaw(connection, &seen.room, sizeof seen.room);
    TCommand answer{};
    // Only the result is set; a non-zero value makes the client treat the login as refused.
    answer.Result = result;
    connection.WriteAll(&answer, sizeof answer);
    return seen;
}

void SendVoice(TcpSocket& connection, uint16_t id, uint32_t uid, const std::vector<uint8_t>& payload,
               int32_t announced = -1, uint16_t result = 0) {
    TCommand header{};
    header.CommandID = id;
    header.UserID = uid;
    header.Result = result;
    // A non-negative announced value replaces the real size in the header without changing what is
    // sent, so a header can claim data that never follows; -1 uses the payload's size.
    header.DataSize = announced >= 0 ? announced : static_cast<int32_t>(payload.size());
    connection.WriteAll(&header, sizeof header);
    if (!payload.empty()) connection.WriteAll(payload.data(), payload.size());
}

struct VoiceFixture {
    VoiceFixture() {
        config.codecId = 2;
        config.uid = 42;
        config.roomIndex = 1001;
        config.password = "s3cret";
        config.remoteHost = "127.0.0.1";
        config.remotePort = server.port();
        // The echo canceller is off unless a test turns it on.
        config.useEchoCanceller = false;
    }
    void Start(uint16_t loginResult = 0) {
        // The same sink is passed for both window pointers, so every message the thread posts ends
        // up in one list.
        thread = std::make_unique<TVoiceThread>(backend, config, &sink, &sink);
        thread->Start();
        // The thread connects out by itself, so the fixture accepts only after starting it, then
        // answers the handshake at once.
        connection = server.Accept();
        seen = AcceptVoice(connection, loginResult);
    }
    bool WaitFor(int message, qintptr wParam, qintptr lParam) {
        return test::PumpEventsUntil([&] { return sink.Has(message, wParam, lParam); }, 10s);
    }
    // By default this is 10 frames of 20 ms, 3200 samples of 16 kHz tone, encoded in mode 1 at
    // quality 4 as one packet.
    std::vector<uint8_t> Packet(int frames = 10) {
        return test::StockEncodePacket(1, 4, test::TestTone(16000, frames * 20), frames);
    }
    ScriptedServer server;
    MemoryAudioBackend backend;
    MessageSink sink;
    VoiceThreadConfig config;
    std::unique_ptr<TVoiceThread> thread;
    TcpSocket connection;
    VoiceLogin seen;
};

TEST(VoiceConnection, LogsInWithTypeUidPasswordAndRoom) {
    VoiceFixture f;
    f.Start();
    EXPECT_EQ(f.seen.type, ctVoice);
    EXPECT_EQ(+f.seen.login.UID, 42u);
    EXPECT_EQ(f.seen.login.Password.Text(), "s3cret");
    EXPECT_EQ(f.seen.login.UserName.Text(), "");
    EXPECT_EQ(f.seen.room, 1001);
    ASSERT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kRunning, 0));
    EXPECT_EQ(f.thread->Players().size(), 5u);
}

TEST(VoiceConnection, TakesTheSessionsSocksProxy) {
    // The proxy half of the test can only run where the SOCKS program is installed.
    if (!test::HaveProgram("microsocks")) GTEST_SKIP() << "microsocks is not installed";
    const uint16_t port = test::FreeLoopbackPort();
    test::ChildProcess proxy("microsocks", {"-i", "127.0.0.1", "-p", QString::number(port), "-u", "alice", "-P", "pw"});
    ASSERT_TRUE(test::WaitForListener(port));
    VoiceFixture f;
    f.config.proxy = {true, svSocks5, "127.0.0.1", port, true, "alice", "pw"};
    f.Start();
    EXPECT_EQ(+f.seen.login.UID, 42u);
    ASSERT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kRunning, 0));

    // A proxy that refuses the login ends the attempt like an unreachable server.
    VoiceFixture refused;
    // Start is bypassed here: no connection reaches the scripted server to accept, and the wrong
    // proxy password must end with the same status 13 as a missing server.
    refused.config.proxy = {true, svSocks5, "127.0.0.1", port, true, "alice", "wrong"};
    refused.thread = std::make_unique<TVoiceThread>(refused.backend, refused.config, &refused.sink, &refused.sink);
    refused.thread->Start();
    EXPECT_TRUE(refused.WaitFor(wm::VoiceStatus, voicestatus::kLoginFailed, 13));
}

TEST(VoiceConnection, RefusedLoginIsReportedWithItsResult) {
    VoiceFixture f;
    f.Start(31);
    EXPECT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kLoginFailed, 31));
    EXPECT_EQ(f.thread->LastError(), 31);
}

TEST(VoiceConnection, NoServerGivesThirteen) {
    VoiceFixture f;
    // A free port has no listener, so the connection attempt itself fails.
    f.config.remotePort = test::FreeLoopbackPort();
    f.thread = std::make_unique<TVoiceThread>(f.backend, f.config, &f.sink, &f.sink);
    f.thread->Start();
    EXPECT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kLoginFailed, 13));
}

TEST(VoiceConnection, PlaybackFailureEndsWithFiftyNineAndMicrophoneFailureGoesOn) {
    {
        VoiceFixture f;
        // Start is not called: no connection is ever accepted, and the playback failure must still
        // be reported along with no capture device.
        f.backend.failOutputOpen = 2;
        f.thread = std::make_unique<TVoiceThread>(f.backend, f.config, &f.sink, &f.sink);
        f.thread->Start();
        EXPECT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kAudioFailed, 59));
        EXPECT_EQ(f.thread->Capture(), nullptr);
    }
    VoiceFixture f;
    f.backend.failInputOpen = 2;
    f.Start();
    EXPECT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kAudioPartly, 58));
    EXPECT_TRUE(f.sink.Has(wm::AudioDeviceState, 1, 30000)); // the window's timer keeps a listener alive
    EXPECT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kRunning, 0));
}

// Speakers take the players in order and keep them; a sixth shares player 0.
TEST(VoiceConnection, EachSpeakerGetsAPlayerByUid) {
    // With two-frame packets, uids 7 to 11 take players 0 to 4. Uid 12 is the sixth speaker and
    // lands on player 0, which then reports uid 12 with 4 frames, since the frames it already held
    // are kept. The repeated 8 adds 2 frames to player 1.
    VoiceFixture f;
    f.Start();
    ASSERT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kRunning, 0));
    const uint32_t speakers[] = {7, 8, 9, 10, 11, 12, 8};
    for (uint32_t uid : speakers) SendVoice(f.connection, cmd::VoiceDataRelayed, uid, f.Packet(2));
    const auto players = f.thread->Players();
    // The wait is on player 1 because the repeated uid 8 is the last packet sent.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return players[1]->CurrentBufCount() == 4; }, 10s));
    const uint32_t expected[] = {12, 8, 9, 10, 11};
    const int frames[] = {4, 4, 2, 2, 2};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(players[i]->UID(), expected[i]) << i;
        EXPECT_EQ(players[i]->CurrentBufCount(), frames[i]) << i;
    }
}

// Payloads nobody handles are read past, so the next packet is still found;
// a header announcing more than any audio packet ends the connection.
TEST(VoiceConnection, OtherPayloadsAreSkippedAndOversizedHeadersEndTheConnection) {
    VoiceFixture f;
    f.Start();
    ASSERT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kRunning, 0));
    // A PingPong with 100 bytes and a relayed packet with result 7 and 40 bytes both precede the
    // real packet. The wait for exactly its 10 frames on player 0 with uid 5 shows the stream was
    // still in step after them.
    SendVoice(f.connection, cmd::PingPong, 0, std::vector<uint8_t>(100, 0x1B));
    SendVoice(f.connection, cmd::VoiceDataRelayed, 5, std::vector<uint8_t>(40, 0x1B), -1, 7);
    SendVoice(f.connection, cmd::VoiceDataRelayed, 5, f.Packet());
    const auto players = f.thread->Players();
    ASSERT_TRUE(test::PumpEventsUntil([&] { return players[0]->CurrentBufCount() == 10; }, 10s));
    EXPECT_EQ(players[0]->UID(), 5u);
    // No payload follows the oversized header; announcing it is enough to end the connection.
    SendVoice(f.connection, cmd::VoiceDataRelayed, 5, {}, kVoiceDataSizeCap + 1);
    EXPECT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kEnded, 0));
}

TEST(VoiceConnection, UnmutedVoiceGoesOutAsCommandNineAndKeepalivesAsHundred) {
    VoiceFixture f;
    f.config.numMicBuffers = 10; // 100 ms packets
    f.Start();
    ASSERT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kRunning, 0));
    // The keepalive carries the configured uid and room and no payload.
    f.thread->SendPingPong();
    const auto ping = ScriptedServer::Read(f.connection);
    EXPECT_EQ(+ping.header.CommandID, cmd::PingPong);
    EXPECT_EQ(+ping.header.UserID, 42u);
    EXPECT_EQ(+ping.header.RoomIndex, 1001);
    EXPECT_EQ(+ping.header.DataSize, 0);

    // Once SetACMInActive(true) is set, captured audio is sent: 100 ms of tone, fed and then
    // clocked through, must come out as one VoiceData packet.
    f.thread->SetACMInActive(true);
    EXPECT_TRUE(f.thread->ACMInActive());
    f.backend.Inputs().front()->Feed(test::TestTone(16000, 100));
    f.backend.AdvanceMs(100);
    const auto voice = ScriptedServer::Read(f.connection);
    EXPECT_EQ(+voice.header.CommandID, cmd::VoiceData);
    EXPECT_EQ(+voice.header.UserID, 42u);
    EXPECT_EQ(+voice.header.DataSize, 160); // five 32-byte frames
    // Decoding with stock libspeex must give 5 × 320 samples, exactly the 100 ms that were fed in
    // at 16 kHz.
    EXPECT_EQ(test::StockDecodePacket(1, voice.payload.data(), voice.payload.size(), 10).size(), 5u * 320);
}

TEST(VoiceConnection, CodecIsReadOnceAndAModelessCodecBecomesTwo) {
    VoiceFixture f;
    // Codec 0 must be replaced by codec 2, and the capture device and every player must run at
    // 16000 Hz.
    f.config.codecId = 0;
    f.Start();
    ASSERT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kRunning, 0));
    EXPECT_EQ(f.thread->CodecId(), 2);
    EXPECT_EQ(f.thread->Capture()->SampleRate(), 16000);
    for (TACMOut* player : f.thread->Players()) EXPECT_EQ(player->SampleRate(), 16000);
}

TEST(VoiceConnection, EchoTailOfZeroStillCancelsSafely) {
    VoiceFixture f;
    f.config.useEchoCanceller = true;
    // A tail length of 0 must not stop capture: 400 ms of tone must still go out as VoiceData.
    f.config.echoTailLength = 0;
    f.Start();
    ASSERT_TRUE(f.WaitFor(wm::VoiceStatus, voicestatus::kRunning, 0));
    f.thread->SetACMInActive(true);
    f.backend.Inputs().front()->Feed(test::TestTone(16000, 400));
    f.backend.AdvanceMs(400);
    EXPECT_EQ(+ScriptedServer::Read(f.connection).header.CommandID, cmd::VoiceData);
}

} // namespace
} // namespace kovira
