#pragma once

// One remote speaker's playback: packets are decoded into 20 ms frames and
// queued on the device one buffer per frame. The queue is kept short: past
// its normal depth frames are either dropped or, with catch-up, played
// shortened (every 13th sample left out) until the backlog has drained.

#include "AudioDevice.h"
#include "SpeexLibrary.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace kovira {

// 12 of every 13 samples: samples 13, 26, 39, … (counting from 1) are left out.
std::vector<int16_t> ShortenFrame(const int16_t* samples, size_t count);

class TACMOut {
public:
    using TBufferPlayedEvent = std::function<void(TACMOut& sender, const PlayedBuffer& buffer)>;

    // numberOfBuffers and numberOfCatchupBuffers count packets of singlePacketLengthMS.
    TACMOut(std::unique_ptr<AudioOut> device, int32_t codecId, int numberOfBuffers, int numberOfCatchupBuffers,
            int singlePacketLengthMS, QObject* callerHandle);
    ~TACMOut();
    TACMOut(const TACMOut&) = delete;
    TACMOut& operator=(const TACMOut&) = delete;

    void Open(const AudioDeviceRef& device);
    void Close();
    // Decodes one packet and queues its frames; called on the receiving thread.
    void Play(const uint8_t* compressed, size_t size, bool useCatchup, uint32_t uid);

    bool Active() const { return active_; }
    int NumBuffers();
    int NumCatchupBuffers();
    int CurrentBufCount();
    int RestoreThreshold();
    uint32_t UID();
    void SetUID(uint32_t uid);
    bool Enhanced() const { return enhanced_; }
    void SetEnhanced(bool on);
    const AudioDeviceRef& DeviceId() const { return device_; }
    void SetDeviceId(const AudioDeviceRef& device);
    SpeexEchoState* EchoCanceller();
    void SetEchoCanceller(SpeexEchoState* state);
    int SampleRate() const { return sampleRate_; }
    int FrameSize() const { return decFrameSize_; }

    TBufferPlayedEvent OnBufferPlayed;

private:
    void QueueFrame(const int16_t* samples, size_t count, bool useCatchup, uint32_t uid);
    void WriteBuffer(std::vector<int16_t> samples, bool shortened, uint32_t uid);
    void BufferDone(std::unique_ptr<PlayedBuffer> buffer);

    std::unique_ptr<AudioOut> wave_;
    std::atomic<bool> active_{false};
    int numBuffers_ = 0;
    int currentBufCount_ = 0;
    int numCatchupBuffers_ = 0;
    int restoreThreshold_ = 0;
    std::recursive_mutex cs_;
    AudioDeviceRef device_;
    QPointer<QObject> callerHandle_;
    int sampleRate_ = 16000;
    SpeexBits decbits_{};
    void* decstate_ = nullptr;
    int decFrameSize_ = 0;
    SpeexEchoState* echostate_ = nullptr;
    bool enhanced_ = false;
    uint32_t uid_ = 0;
};

} // namespace kovira
