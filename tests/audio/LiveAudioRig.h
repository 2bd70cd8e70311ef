#pragma once

// Live audio through real pieces, for the end-to-end tests and the latency
// benchmark: a PulseAudio server of our own with a FIFO for a microphone and
// a file for a speaker, the reference server's demo room, and session modules
// with their voice connections.

#include "audio/AudioSession.h"
#include "audio/PulseAudio.h"
#include "session/MessageLog.h"
#include "session/StartupParameters.h"
#include "session/TDM.h"
#include "support/DemoServer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kovira::test {

constexpr int kRigRate = 16000;

// A program stopped with its owner: terminate, then kill.
struct Program {
    QProcess process;
    Program(const QString& program, const QStringList& arguments, const QProcessEnvironment& env);
    ~Program();
};

std::vector<int16_t> ReadRaw(const QString& path);

// The microphone: 20 ms chunks written in real time, silence unless speech is queued.
class MicrophoneFeeder {
public:
    explicit MicrophoneFeeder(const QString& fifo);
    ~MicrophoneFeeder();
    bool Ok() const { return fd_ >= 0; }
    void Say(std::vector<int16_t> speech);
    bool Done();

private:
    void Run();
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
    explicit SpeakerRecorder(const QString& fifo);
    ~SpeakerRecorder();
    bool Ok() const { return fd_ >= 0; }
    size_t Size();
    std::vector<int16_t> From(size_t start);

private:
    void Run();
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<int16_t> samples_;
    std::thread thread_;
};

// One attendee without windows, with its voice connection.
struct AudioClient {
    HeadlessSessionUi ui;
    MessageLog log;
    TDM dm{ui};
    AudioSession audio;
    std::optional<bool> started;

    AudioClient(AudioBackend& backend, const std::string& mic, const std::string& speaker);
    ~AudioClient();
    // Enters the room and brings the voice connection up.
    bool Join(const StartInputs& inputs);
};

// PulseAudio with microphone "MicA" (a FIFO), speakers "SpeakerA" (silent)
// and "SpeakerB" (a FIFO), and the demo server.
class LiveAudioRig {
public:
    LiveAudioRig() = default;
    ~LiveAudioRig();
    // The tools the rig needs that are missing, or empty.
    static std::string MissingTool();
    // Empty when everything runs, else what failed.
    std::string Start();
    // Synthetic speech, a few seconds of it, at 16 kHz.
    std::vector<int16_t> Speech();
    QString Path(const QString& name) const { return dir_.path() + "/" + name; }

    PulseAudioBackend backend;
    std::vector<StartInputs> links;

private:
    QTemporaryDir dir_;
    std::unique_ptr<Program> pulse_;
    QByteArray oldPulseServer_;
    std::unique_ptr<DemoServer> server_;
};

} // namespace kovira::test
