#pragma once

// The voice connection: its own TCP connection to the classroom server, one
// capture object and five players. Captured packets go out from the capture
// thread; received packets are decoded on this thread and routed to the
// player of their speaker.

#include "AudioDevice.h"
#include "SpeexLibrary.h"
#include "TACMIn.h"
#include "TACMOut.h"
#include "protocol/Command.h"
#include "protocol/TcpSocket.h"
#include "session/ProxyHandshake.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kovira {

// wParam of the voice status message.
namespace voicestatus {
constexpr int kRunning = 0;
constexpr int kPacketWriteFailed = 1;
constexpr int kKeepaliveWriteFailed = 2;
constexpr int kEnded = 3;
constexpr int kAudioFailed = 4;
constexpr int kLoginFailed = 5;
constexpr int kAudioPartly = 6;
} // namespace voicestatus

// Voice thread error codes (result codes of the protocol).
namespace voiceerror {
constexpr int kConnectFailed = 13;
constexpr int kEngineFailed = 35;
constexpr int kMicrophoneFailed = 58;
constexpr int kPlaybackFailed = 59;
constexpr int kSpeexMissing = 60;
} // namespace voiceerror

constexpr int kVoicePlayers = 5;
constexpr uint32_t kPingPongIntervalMs = 30000;
// Audio packets are small (a second of the largest codec is under 2 KiB);
// anything announcing more is a broken stream.
constexpr int32_t kVoiceDataSizeCap = 16 * 1024;
constexpr int kDefaultEchoTailLength = 4096;

// Everything a voice thread needs, read once when it is made: a codec change
// afterwards takes a new thread.
struct VoiceThreadConfig {
    int32_t codecId = 2;
    int32_t mikesCount = 2;
    uint32_t uid = 0;
    uint16_t roomIndex = 0;
    bool useCatchup = false;
    int numPlayBackBuffers = 5;
    int numMicBuffers = 5;
    bool denoise = true;
    bool agc = false;
    bool useEchoCanceller = true;
    int echoTailLength = kDefaultEchoTailLength;
    AudioDeviceRef inDevice;
    AudioDeviceRef outDevice;
    std::string remoteHost;
    int32_t remotePort = 0;
    std::string password;
    // The session's proxy: the voice connection takes the same way out.
    ProxySettings proxy;
};

class TVoiceThread {
public:
    TVoiceThread(AudioBackend& backend, VoiceThreadConfig config, QObject* mainWindow, QObject* callerHandle);
    ~TVoiceThread();
    TVoiceThread(const TVoiceThread&) = delete;
    TVoiceThread& operator=(const TVoiceThread&) = delete;

    void Start();
    // Asks the thread to end and breaks its blocked read.
    void Terminate();
    void WaitFor();

    // The keepalive; the main window's timer calls it while there is no capture.
    void SendPingPong();
    void PlayBuffer(uint32_t uid, const uint8_t* buffer, size_t size);

    bool ACMInActive();
    void SetACMInActive(bool on);
    bool AGC();
    void SetAGC(bool on);
    bool Denoise();
    void SetDenoise(bool on);
    bool UseAudioCatchup() const { return useCatchup_; }
    void SetUseAudioCatchup(bool on) { useCatchup_ = on; }
    bool UseEchoCanceller() const { return useEchoCanceller_; }
    void SetUseEchoCanceller(bool on);
    void SetMuted(bool muted) { muted_ = muted; }
    void UpdateDevices(const AudioDeviceRef& input, const AudioDeviceRef& output);
    int LastError() const { return lastError_; }
    int32_t CodecId() const { return codecId_; }

    // For tests: the players and the capture object once audio is up.
    std::vector<TACMOut*> Players();
    TACMIn* Capture();

private:
    void Execute();
    bool InitAudio();
    bool InitCapture();
    bool InitPlayback();
    int InitVoiceConnection();
    void ReadLoop();
    void HandleInput(const TCommand& header);
    void SendPacket(const uint8_t* data, size_t size);
    void IdleKeepalive();
    void DestroyAudioIn();
    void DestroyAudioOut();
    void PostVoiceStatus(int wParam, int lParam);
    void PostTimer(bool on);
    uint32_t Tick() const;

    AudioBackend& backend_;
    VoiceThreadConfig config_;
    int32_t codecId_;
    QPointer<QObject> mainWindow_;
    QPointer<QObject> callerHandle_;
    std::atomic<bool> useCatchup_;
    std::atomic<int> lastError_{0};
    SpeexEchoState* echostate_ = nullptr;
    std::atomic<bool> useEchoCanceller_{false};
    // The main thread reaches the capture object while this thread makes and destroys it.
    std::mutex captureLock_;
    std::unique_ptr<TACMIn> acmIn_;
    std::vector<std::unique_ptr<TACMOut>> acmOutList_;
    std::mutex playersLock_;
    TcpSocket socket_;
    std::mutex writeLock_;
    std::atomic<bool> muted_{false};
    bool lineInEnabled_ = false;
    bool lineOutEnabled_ = false;
    std::atomic<uint32_t> lastPingPongTick_{0};
    uint32_t pingPongInterval_ = kPingPongIntervalMs;
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};

} // namespace kovira
