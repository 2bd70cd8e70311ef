// Live audio through real pieces: a PulseAudio server of the test's own, with
// a FIFO for a microphone and a file for a speaker, the reference server, and
// two session modules. A speaks synthetic speech; what B's speaker plays must
// carry it, and the packets A sent must be what stock Speex decodes.
#include "LiveAudioRig.h"
#include "StockSpeex.h"
#include "protocol/CommandIds.h"
#include "protocol/VersionExchange.h"
#include "support/LocalServices.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

namespace kovira {
namespace {

using namespace std::chrono_literals;
using test::PumpEventsUntil;

constexpr int kRate = test::kRigRate;

// A third member listening on a raw voice connection: what the server relays.
class RawListener {
public:
    bool Open(uint16_t port, uint32_t uid, const std::string& password, uint16_t room) {
        try {
            socket_.Connect("127.0.0.1", port, 5s);
            TVersionInfo version{};
            if (CheckVersion(socket_, version, ctVoice) != 0) return false;
            TSimpleLoginStructure login{};
            login.UID = uid;
            login.Password.SetText(password);
            socket_.WriteAll(&login, sizeof login);
            socket_.WriteAll(&room, sizeof room);
            TCommand answer{};
            socket_.ReadExact(&answer, sizeof answer);
            if (answer.Result != 0) return false;
        } catch (const std::exception&) {
            return false;
        }
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    ~RawListener() {
        socket_.Shutdown();
        if (thread_.joinable()) thread_.join();
    }
    std::vector<std::vector<uint8_t>> Packets() {
        std::lock_guard guard(lock_);
        return packets_;
    }

private:
    void Run() {
        try {
            for (;;) {
                TCommand header{};
                socket_.ReadExact(&header, sizeof header);
                std::vector<uint8_t> payload(static_cast<size_t>(std::clamp(header.DataSize, 0, 16384)));
                socket_.ReadExact(payload.data(), payload.size());
                std::lock_guard guard(lock_);
                if (header.CommandID == cmd::VoiceDataRelayed) packets_.push_back(std::move(payload));
            }
        } catch (const std::exception&) {
        }
    }
    TcpSocket socket_;
    std::mutex lock_;
    std::vector<std::vector<uint8_t>> packets_;
    std::thread thread_;
};

class AudioEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = test::LiveAudioRig::MissingTool();
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps)";
        const std::string failure = rig_.Start();
        ASSERT_EQ(failure, "");
        links_ = rig_.links;
    }

    test::LiveAudioRig rig_;
    PulseAudioBackend& backend_ = rig_.backend;
    std::vector<StartInputs> links_;
};

TEST_F(AudioEndToEnd, WhatASaysBPlaysAndStockSpeexDecodes) {
    const std::vector<int16_t> speech = rig_.Speech();
    ASSERT_GT(speech.size(), static_cast<size_t>(kRate * 2)) << "espeak-ng made no speech";
    test::MicrophoneFeeder microphone(rig_.Path("mic.fifo"));
    ASSERT_TRUE(microphone.Ok());
    test::SpeakerRecorder speaker(rig_.Path("spkB.raw"));
    ASSERT_TRUE(speaker.Ok());
    {
        test::AudioClient a(backend_, "MicA", "SpeakerA");
        test::AudioClient b(backend_, "MicA", "SpeakerB");
        ASSERT_TRUE(a.Join(links_[0]));
        ASSERT_TRUE(b.Join(links_[1]));
        test::AudioClient c_session(backend_, "MicA", "SpeakerA"); // the third member, heard through raw bytes
        ASSERT_TRUE(c_session.Join(links_[2]));
        c_session.audio.StopVoiceReader();
        RawListener listener;
        ASSERT_TRUE(listener.Open(static_cast<uint16_t>(c_session.dm.RemotePort), c_session.dm.ClientRec.UID,
                                  c_session.dm.LoginPassword(), static_cast<uint16_t>(c_session.dm.ClientRec.RoomIndex)));

        a.audio.SwitchMicrophoneOn();
        ASSERT_TRUE(PumpEventsUntil([&] { return a.audio.VoiceReaderThread()->ACMInActive(); }));
        ASSERT_TRUE(PumpEventsUntil([&] { return b.log.Has(wm::SpeakingChanged, a.dm.ClientRec.UID); }));

        const size_t start = speaker.Size();
        microphone.Say(speech);
        ASSERT_TRUE(PumpEventsUntil([&] { return microphone.Done(); }, 30s));
        PumpEventsUntil([] { return false; }, 2s); // the last packet and the playback queue
        const std::vector<int16_t> heard = speaker.From(start);

        // Heard: loud enough, and with the speech's rhythm (syllables and pauses).
        int lag = 0;
        const double correlation = test::EnvelopeCorrelation(speech, heard, kRate, 75, &lag);
        // For the performance notes, never asserted: the mouth-to-ear delay through the whole chain.
        RecordProperty("envelope_correlation", std::to_string(correlation));
        RecordProperty("mouth_to_ear_ms", lag * 20);
        const auto packets = listener.Packets();
        std::printf("envelope correlation %.3f, mouth-to-ear %d ms, energy heard/spoken %.3f, %zu packets\n",
                    correlation, lag * 20, test::Energy(heard) / test::Energy(speech), packets.size());
        EXPECT_GT(test::Energy(heard), test::Energy(speech) * 0.05);
        EXPECT_GT(correlation, 0.5);
        // The rhythm of something else is not mistaken for it.
        const auto tone = test::TestTone(kRate, static_cast<int>(speech.size() * 1000 / kRate), 300.0);
        EXPECT_LT(test::EnvelopeCorrelation(tone, heard, kRate, 75), correlation);

        ASSERT_GE(packets.size(), speech.size() / (kRate / 5) / 2);
        for (const auto& packet : packets)
            EXPECT_EQ(test::StockDecodePacket(1, packet.data(), packet.size(), 10).size(), 10u * 320);
        a.audio.SwitchMicrophoneOff();
    }
}

} // namespace
} // namespace kovira

namespace kovira {
namespace {

// Devices are listed by their names (no sink monitors among the microphones),
// found by name whatever their position, and keep the volume they are given.
TEST_F(AudioEndToEnd, DevicesAreFoundByNameAndKeepTheirVolume) {
    const auto inputs = backend_.ListInputs();
    const auto outputs = backend_.ListOutputs();
    EXPECT_EQ(inputs, (std::vector<std::string>{"Default", "MicA"}));
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[0], "Default");
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), "SpeakerA"), outputs.end());
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), "SpeakerB"), outputs.end());

    const AudioDeviceRef speakerA{7, "SpeakerA"}; // a stale position: the name wins
    EXPECT_TRUE(backend_.SetVolume(false, speakerA, 40));
    EXPECT_EQ(backend_.Volume(false, speakerA), 40);
    EXPECT_TRUE(backend_.SetVolume(true, {1, "MicA"}, 70));
    EXPECT_EQ(backend_.Volume(true, {1, "MicA"}), 70);
    EXPECT_EQ(backend_.Volume(false, {9, "Gone"}), -1);
}

} // namespace
} // namespace kovira

namespace kovira {
namespace {

// A sound server that takes the connection and then never answers: the
// device lists (read on the window's thread) give up instead of hanging.
TEST(SoundServer, OneThatNeverAnswersDoesNotHangTheDeviceLists) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/silent").toStdString();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    const QByteArray old = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", QByteArray("unix:") + path.c_str());

    PulseAudioBackend backend;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(backend.ListInputs(), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(backend.Volume(false, {0, "Default"}), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);

    if (old.isEmpty()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", old);
    ::close(listener);
}

} // namespace
} // namespace kovira
