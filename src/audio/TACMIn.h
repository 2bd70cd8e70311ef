#pragma once

// The microphone side of live audio: every captured 20 ms frame is cleaned
// (echo cancelling, noise suppression, gain control), encoded with Speex and,
// once a packet's worth of frames is in the bit stream, handed to the owner.
// All of it runs on the capture device's thread.

#include "AudioDevice.h"
#include "SpeexLibrary.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>

namespace kovira {

class TACMIn {
public:
    // Data is valid only during the call.
    using TBufferFullEvent = std::function<void(TACMIn& sender, const uint8_t* data, size_t size, bool isCompressed)>;
    using TNotifyEvent = std::function<void(TACMIn& sender)>;

    TACMIn(std::unique_ptr<AudioIn> device, int32_t codecId, bool defaultDenoise, bool defaultAGC,
           int singlePacketLengthMS, QObject* feedbackHandle);
    ~TACMIn();
    TACMIn(const TACMIn&) = delete;
    TACMIn& operator=(const TACMIn&) = delete;

    // Throws AudioError ("Speex Library Failed to Load." without Speex).
    void Open(const AudioDeviceRef& device);
    void Close();

    bool Active() const { return active_; }
    int NumBuffers() const { return numBuffers_; }
    void SetNumBuffers(int count);
    const AudioDeviceRef& DeviceId() const { return device_; }
    void SetDeviceId(const AudioDeviceRef& device);
    int EncoderQuality();
    void SetEncoderQuality(int quality);
    bool Denoise();
    void SetDenoise(bool on);
    bool AGC();
    void SetAGC(bool on);
    bool VAD();
    void SetVAD(bool on);
    bool Mute();
    void SetMute(bool on);
    SpeexEchoState* EchoCanceller();
    void SetEchoCanceller(SpeexEchoState* state);
    void SetPreprocessorParam(int paramId, int value);
    int GetPreprocessorParam(int paramId);
    void SetNoiseSUpressLevel(int level) { SetPreprocessorParam(SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, level); }

    int SampleRate() const { return sampleRate_; }
    int FrameSize() const { return encframeSize_; }
    int CompressedBuffersPerPacket() const { return compressedBuffersPerPacket_; }

    TBufferFullEvent OnBufferFull;
    TNotifyEvent OnIdle;

    // One captured buffer, as the device hands it over.
    void ProcessCapturedBuffer(const int16_t* samples, size_t count);

private:
    void ProcessFrame(const int16_t* samples, size_t count);
    void CancelEcho(const int16_t* recorded, size_t count, int16_t* out);
    void FinishPacket(int size);

    std::unique_ptr<AudioIn> wave_;
    std::atomic<bool> active_{false};
    int numBuffers_ = 4;
    std::recursive_mutex cs_;
    int sampleRate_ = 16000;
    AudioDeviceRef device_;
    SpeexBits encbits_{};
    void* encstate_ = nullptr;
    SpeexPreprocessState* preprocess_ = nullptr;
    SpeexEchoState* echostate_ = nullptr;
    int encQuality_ = 0;
    int encframeSize_ = 0;
    QPointer<QObject> feedbackHandle_;
    int compressedBuffersPerPacket_ = 0;
    int currentCompressedBuffers_ = 0;
    bool currentIsVoice_ = false;
    bool mute_ = true;
    bool vad_ = true;
};

} // namespace kovira
