/*
 * Drives real audio for end-to-end tests. A private PulseAudio daemon gets a FIFO microphone and a
 * FIFO speaker, and a demo server provides room links. MicrophoneFeeder and SpeakerRecorder each
 * own a thread that moves 16-bit samples through a FIFO at real-time pace, and they share their
 * buffers with callers under a mutex. AudioClient takes a TDM session into a room and then starts
 * its voice reader. LiveAudioRig::Start must succeed before backend or links are used, and the
 * rig's destructor stops the server and daemon and restores PULSE_SERVER.
 */
#include "LiveAudioRig.h"

#include "support/LocalServices.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace kovira::test {

using namespace std::chrono_literals;

namespace {
// At 16000 Hz this is 320 samples.
constexpr size_t kChunk = kRigRate / 50; // 20 ms
}

// Output is merged into one channel, so Start can quote everything the daemon printed when it
// fails to come up.
Program::Program(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForStarted(5000);
}

// A program that never started or has already exited is left alone. Otherwise it gets 5 s to exit
// after terminate, then a kill and 3 s more.
Program::~Program() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// A missing file gives an empty vector. An odd trailing byte is dropped by the division by two.
std::vector<int16_t> ReadRaw(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<int16_t> samples(static_cast<size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// ---------------------------------------------------------------- microphone

MicrophoneFeeder::MicrophoneFeeder(const QString& fifo) {
    // PulseAudio keeps the FIFO open for reading, so a blocking open returns at once; blocking
    // writes never lose a chunk when PulseAudio reads late on a busy machine.
    fd_ = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, 0);
    // The thread starts only when the FIFO opened, and Ok() reports that case.
    if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
}

// stop_ is seen at the top of the next 20 ms cycle. The descriptor is closed only after the join,
// so the thread never writes to a closed descriptor.
MicrophoneFeeder::~MicrophoneFeeder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

// Any speech still queued is replaced, and playback starts again from the first sample.
void MicrophoneFeeder::Say(std::vector<int16_t> speech) {
    std::lock_guard guard(lock_);
    speech_ = std::move(speech);
    at_ = 0;
}

// This is also true before any Say, because an empty queue counts as done.
bool MicrophoneFeeder::Done() {
    std::lock_guard guard(lock_);
    return at_ >= speech_.size();
}

void MicrophoneFeeder::Run() {
    // Deadlines are absolute and move on by exactly 20 ms each cycle, so a late wakeup does not
    // build up drift against real time.
    auto next = std::chrono::steady_clock::now();
    std::vector<int16_t> chunk(kChunk);
    while (!stop_) {
        {
            std::lock_guard guard(lock_);
            // Past the end of the queued speech, chunks are filled with zeros. This keeps the
            // microphone stream running as silence.
            for (size_t i = 0; i < kChunk; ++i) chunk[i] = at_ < speech_.size() ? speech_[at_++] : 0;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.data());
        // Writes may be partial, so the loop resends the rest of the chunk. A failed or
        // zero-length write ends the thread for good.
        for (size_t done = 0; done < chunk.size() * 2;) {
            const ssize_t n = ::write(fd_, bytes + done, chunk.size() * 2 - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
        next += 20ms;
        std::this_thread::sleep_until(next);
    }
}

// ---------------------------------------------------------------- speaker

SpeakerRecorder::SpeakerRecorder(const QString& fifo) {
    // A non-blocking open for reading succeeds even before PulseAudio opens the writing end.
    fd_ = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
}

// The join waits at most one poll timeout of 50 ms plus one read, because Run checks stop_ each
// loop.
SpeakerRecorder::~SpeakerRecorder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

size_t SpeakerRecorder::Size() {
    std::lock_guard guard(lock_);
    return samples_.size();
}

// A start past the end is clamped, which gives an empty vector. Callers can take Size() first and
// read only what arrived after that.
std::vector<int16_t> SpeakerRecorder::From(size_t start) {
    std::lock_guard guard(lock_);
    return {samples_.begin() + static_cast<std::ptrdiff_t>(std::min(start, samples_.size())), samples_.end()};
}

void SpeakerRecorder::Run() {
    std::vector<uint8_t> buffer(8192);
    std::vector<uint8_t> pending;
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 50 ms timeout lets the loop notice stop_ even when no data comes.
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        // A zero read, meaning no writer, or an error backs off for 10 ms instead of spinning.
        if (n <= 0) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        pending.insert(pending.end(), buffer.begin(), buffer.begin() + n);
        std::lock_guard guard(lock_);
        // Pairs are joined low byte first. An odd last byte waits in pending until its partner
        // arrives.
        for (size_t i = 0; i + 1 < pending.size(); i += 2)
            samples_.push_back(static_cast<int16_t>(pending[i] | (pending[i + 1] << 8)));
        // Only whole pairs are erased. For example, 7 pending bytes give 3 samples and leave 1
        // byte behind.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pending.size() & ~size_t{1}));
    }
}

// ---------------------------------------------------------------- attendee

AudioClient::AudioClient(AudioBackend& backend, const std::string& mic, const std::string& speaker)
    : audio(dm, backend) {
    // The log is installed as the main window, so Join can wait for RoomEntryFinished and
    // VoiceStatus messages in it.
    dm.SetMainWindow(&log);
    audio.Settings.glb_AudioInDevice = {1, mic};
    audio.Settings.glb_AudioOutDevice = {1, speaker};
}

// The voice reader is stopped before the session shuts down.
AudioClient::~AudioClient() {
    audio.StopVoiceReader();
    dm.Shutdown();
}

// Each step waits for the one before it: start the session, wait for its callback, wait for
// RoomEntryFinished, confirm it, start the voice reader, then wait up to 15 s for a VoiceStatus
// message. The first step that fails or times out returns false.
bool AudioClient::Join(const StartInputs& inputs) {
    dm.StartSession(SessionInputsFrom(inputs), [this](bool ok) { started = ok; });
    if (!PumpEventsUntil([this] { return started.has_value(); }) || !*started) return false;
    if (!PumpEventsUntil([this] { return log.Has(wm::RoomEntryFinished, 0); })) return false;
    dm.RoomEntryFinished(0);
    return audio.StartVoiceReader(dm.RemoteHost, dm.RemotePort, dm.ClientRec.UID, dm.LoginPassword(),
                                  dm.ClientRec.RoomIndex) == 0 &&
           PumpEventsUntil([this] { return log.Has(wm::VoiceStatus, 0); }, 15s);
}

// ---------------------------------------------------------------- rig

std::string LiveAudioRig::MissingTool() {
    // Only the first missing tool is returned, in the order listed.
    for (const char* tool : {"pulseaudio", "espeak-ng", "sox"})
        if (!HaveProgram(tool)) return tool;
    return {};
}

std::string LiveAudioRig::Start() {
    if (!dir_.isValid()) return "no temporary folder";
    const QString d = dir_.path();
    QDir().mkpath(d + "/run");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and PulseAudio's runtime and state paths all point into the temporary folder, so the
    // daemon does not share files with any other PulseAudio.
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
    // The previous PULSE_SERVER is kept, and the rest of the process is pointed at the new
    // daemon's socket.
    oldPulseServer_ = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + d + "/native").toLocal8Bit());
    // Both the microphone FIFO and the native socket must exist before clients can connect.
    if (!PumpEventsUntil([&] { return QFile::exists(d + "/mic.fifo") && QFile::exists(d + "/native"); }, 10s))
        return "PulseAudio did not start: " + pulse_->process.readAll().toStdString();
    // The daemon being up is not enough. The backend must also list at least three outputs before
    // the tests can pick their speakers.
    if (!PumpEventsUntil([&] { return backend.ListOutputs().size() >= 3; }, 10s))
        return "PulseAudio lists no devices";
    server_ = std::make_unique<DemoServer>(KOVIRA_SERVER_PATH);
    links = server_->Links();
    // An empty string means success. Any link count other than 3 counts as a failed server start.
    return links.size() == 3 ? "" : "the demo server did not start";
}

// The server stops before the daemon. If PULSE_SERVER was unset, or was set but empty, it is
// unset. Otherwise its old value goes back.
LiveAudioRig::~LiveAudioRig() {
    server_.reset();
    pulse_.reset();
    if (oldPulseServer_.isEmpty()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", oldPulseServer_);
}

std::vector<int16_t> LiveAudioRig::Speech() {
    // espeak-ng writes the sentence as a WAV file at 150 words per minute. sox turns that into raw
    // signed 16-bit mono at 16000 Hz, the format ReadRaw reads.
    const QString wav = Path("speech.wav"), raw = Path("speech.raw");
    QProcess::execute("espeak-ng", {"-s", "150", "-w", wav,
                                    "Good morning class. Today we talk about the planets. Mercury, Venus, "
                                    "Earth and Mars are the rocky ones."});
    QProcess::execute("sox", {wav, "-t", "raw", "-r", "16000", "-e", "signed", "-b", "16", "-c", "1", raw});
    return ReadRaw(raw);
}

} // namespace kovira::test
