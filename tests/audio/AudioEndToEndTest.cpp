// Live audio through real pieces: a PulseAudio server of the test's own, with
// a FIFO for a microphone and a file for a speaker, the reference server, and
// two session modules. A speaks synthetic speech; what B's speaker plays must
// carry it, and the packets A sent must be what stock Speex decodes.
#include "StockSpeex.h"
#include "audio/AudioSession.h"
#include "audio/PulseAudio.h"
#include "protocol/CommandIds.h"
#include "protocol/VersionExchange.h"
#include "session/MessageLog.h"
#include "session/StartupParameters.h"
#include "session/TDM.h"
#include "support/DemoServer.h"
#include "support/LocalServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

namespace kovira {
namespace {

using namespace std::chrono_literals;
using test::MessageLog;
using test::PumpEventsUntil;

constexpr int kRate = 16000;
constexpr size_t kChunk = kRate / 50; // 20 ms

// A program stopped with the test: terminate, then kill.
struct Program {
    QProcess process;
    Program(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.waitForStarted(5000);
    }
    ~Program() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

std::vector<int16_t> ReadRaw(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<int16_t> samples(static_cast<size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The microphone: 20 ms chunks written in real time, silence unless speech is queued.
class MicrophoneFeeder {
public:
    explicit MicrophoneFeeder(const QString& fifo) {
        // PulseAudio keeps the FIFO open for reading, so a blocking open returns at once; blocking
        // writes never lose a chunk when PulseAudio reads late on a busy machine.
        fd_ = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (fd_ >= 0) ::fcntl(fd_, F_SETFL, 0);
        if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
    }
    ~MicrophoneFeeder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    void Say(std::vector<int16_t> speech) {
        std::lock_guard guard(lock_);
        speech_ = std::move(speech);
        at_ = 0;
    }
    bool Done() {
        std::lock_guard guard(lock_);
        return at_ >= speech_.size();
    }

private:
    void Run() {
        auto next = std::chrono::steady_clock::now();
        std::vector<int16_t> chunk(kChunk);
        while (!stop_) {
            {
                std::lock_guard guard(lock_);
                for (size_t i = 0; i < kChunk; ++i) chunk[i] = at_ < speech_.size() ? speech_[at_++] : 0;
            }
            const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.data());
            for (size_t done = 0; done < chunk.size() * 2;) {
                const ssize_t n = ::write(fd_, bytes + done, chunk.size() * 2 - done);
                if (n <= 0) return;
                done += static_cast<size_t>(n);
            }
            next += 20ms;
            std::this_thread::sleep_until(next);
        }
    }
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<int16_t> speech_;
    size_t at_ = 0;
    std::thread thread_;
};

// The speaker: PulseAudio writes it into a FIFO in real time; everything is kept.
class SpeakerRecorder {
public:
    explicit SpeakerRecorder(const QString& fifo) {
        fd_ = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
        if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
    }
    ~SpeakerRecorder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    size_t Size() {
        std::lock_guard guard(lock_);
        return samples_.size();
    }
    std::vector<int16_t> From(size_t start) {
        std::lock_guard guard(lock_);
        return {samples_.begin() + static_cast<std::ptrdiff_t>(std::min(start, samples_.size())), samples_.end()};
    }

private:
    void Run() {
        std::vector<uint8_t> buffer(8192);
        std::vector<uint8_t> pending;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n <= 0) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            pending.insert(pending.end(), buffer.begin(), buffer.begin() + n);
            std::lock_guard guard(lock_);
            for (size_t i = 0; i + 1 < pending.size(); i += 2)
                samples_.push_back(static_cast<int16_t>(pending[i] | (pending[i + 1] << 8)));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pending.size() & ~size_t{1}));
        }
    }
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<int16_t> samples_;
    std::thread thread_;
};

struct AudioClient {
    HeadlessSessionUi ui;
    MessageLog log;
    TDM dm{ui};
    AudioSession audio;
    std::optional<bool> started;

    AudioClient(AudioBackend& backend, const std::string& mic, const std::string& speaker) : audio(dm, backend) {
        dm.SetMainWindow(&log);
        audio.Settings.glb_AudioInDevice = {1, mic};
        audio.Settings.glb_AudioOutDevice = {1, speaker};
    }
    ~AudioClient() {
        audio.StopVoiceReader();
        dm.Shutdown();
    }
    bool Join(const StartInputs& inputs) {
        dm.StartSession(SessionInputsFrom(inputs), [this](bool ok) { started = ok; });
        if (!PumpEventsUntil([this] { return started.has_value(); }) || !*started) return false;
        if (!PumpEventsUntil([this] { return log.Has(wm::RoomEntryFinished, 0); })) return false;
        dm.RoomEntryFinished(0);
        return audio.StartVoiceReader(dm.RemoteHost, dm.RemotePort, dm.ClientRec.UID, dm.LoginPassword(),
                                      dm.ClientRec.RoomIndex) == 0 &&
               PumpEventsUntil([this] { return log.Has(wm::VoiceStatus, 0); }, 15s);
    }
};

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
        for (const char* tool : {"pulseaudio", "espeak-ng", "sox"})
            if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
        ASSERT_TRUE(dir_.isValid());
        const QString d = dir_.path();
        QDir().mkpath(d + "/run");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", d);
        env.insert("PULSE_RUNTIME_PATH", d + "/run");
        env.insert("PULSE_STATE_PATH", d + "/state");
        // As root PulseAudio warns but runs a per-user daemon with these flags.
        pulse_ = std::make_unique<Program>(
            "pulseaudio",
            QStringList{"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "--use-pid-file=no",
                        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + d + "/native",
                        "--load=module-pipe-source source_name=mic file=" + d +
                            "/mic.fifo format=s16le rate=16000 channels=1 source_properties=device.description=MicA",
                        "--load=module-pipe-sink sink_name=spkB file=" + d +
                            "/spkB.raw format=s16le rate=16000 channels=1 use_system_clock_for_timing=yes "
                            "sink_properties=device.description=SpeakerB",
                        "--load=module-null-sink sink_name=spkA sink_properties=device.description=SpeakerA"},
            env);
        oldPulseServer_ = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", ("unix:" + d + "/native").toLocal8Bit());
        ASSERT_TRUE(PumpEventsUntil([&] { return QFile::exists(d + "/mic.fifo") && QFile::exists(d + "/native"); },
                                    10s))
            << pulse_->process.readAll().toStdString();
        ASSERT_TRUE(PumpEventsUntil([&] { return backend_.ListOutputs().size() >= 3; }, 10s));

        server_ = std::make_unique<test::DemoServer>(KOVIRA_SERVER_PATH);
        links_ = server_->Links();
        ASSERT_EQ(links_.size(), 3u);
    }
    void TearDown() override {
        server_.reset();
        pulse_.reset();
        if (oldPulseServer_.isEmpty()) qunsetenv("PULSE_SERVER");
        else qputenv("PULSE_SERVER", oldPulseServer_);
    }

    std::vector<int16_t> Speech() {
        const QString wav = dir_.path() + "/speech.wav", raw = dir_.path() + "/speech.raw";
        QProcess::execute("espeak-ng", {"-s", "150", "-w", wav,
                                        "Good morning class. Today we talk about the planets. Mercury, Venus, "
                                        "Earth and Mars are the rocky ones."});
        QProcess::execute("sox", {wav, "-t", "raw", "-r", "16000", "-e", "signed", "-b", "16", "-c", "1", raw});
        return ReadRaw(raw);
    }

    QTemporaryDir dir_;
    std::unique_ptr<Program> pulse_;
    QByteArray oldPulseServer_;
    PulseAudioBackend backend_;
    std::unique_ptr<test::DemoServer> server_;
    std::vector<StartInputs> links_;
};

TEST_F(AudioEndToEnd, WhatASaysBPlaysAndStockSpeexDecodes) {
    const std::vector<int16_t> speech = Speech();
    ASSERT_GT(speech.size(), static_cast<size_t>(kRate * 2)) << "espeak-ng made no speech";
    MicrophoneFeeder microphone(dir_.path() + "/mic.fifo");
    ASSERT_TRUE(microphone.Ok());
    SpeakerRecorder speaker(dir_.path() + "/spkB.raw");
    ASSERT_TRUE(speaker.Ok());
    {
        AudioClient a(backend_, "MicA", "SpeakerA");
        AudioClient b(backend_, "MicA", "SpeakerB");
        ASSERT_TRUE(a.Join(links_[0]));
        ASSERT_TRUE(b.Join(links_[1]));
        AudioClient c_session(backend_, "MicA", "SpeakerA"); // the third member, heard through raw bytes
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
