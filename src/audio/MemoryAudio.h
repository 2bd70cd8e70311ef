#pragma once

// Sound devices in memory, driven by a virtual clock: nothing happens until
// the test advances time, and then capture delivers and playback finishes
// exactly the frames that fit into that time, on the test's own thread.

#include "AudioDevice.h"

#include <deque>
#include <mutex>

namespace kovira {

class MemoryAudioBackend;

class MemoryAudioIn : public AudioIn {
public:
    explicit MemoryAudioIn(MemoryAudioBackend& backend);
    ~MemoryAudioIn() override;
    void Open(const AudioDeviceRef& device, int sampleRate, size_t frameSamples, int numBuffers,
              FrameReady onFrame) override;
    void Close() override;

    // Samples the "microphone" hears next; silence once they run out.
    void Feed(const std::vector<int16_t>& samples);
    bool IsOpen() const;
    int SampleRate() const { return sampleRate_; }
    AudioDeviceRef Device() const { return device_; }
    void Advance(int64_t microseconds);

private:
    MemoryAudioBackend& backend_;
    mutable std::mutex lock_;
    bool open_ = false;
    AudioDeviceRef device_;
    int sampleRate_ = 0;
    size_t frameSamples_ = 0;
    FrameReady onFrame_;
    std::deque<int16_t> pending_;
    int64_t budget_ = 0;
};

class MemoryAudioOut : public AudioOut {
public:
    explicit MemoryAudioOut(MemoryAudioBackend& backend);
    ~MemoryAudioOut() override;
    void Open(const AudioDeviceRef& device, int sampleRate, BufferDone onDone) override;
    void Write(std::unique_ptr<PlayedBuffer> buffer) override;
    void Close() override;

    bool IsOpen() const;
    size_t Queued() const;
    // Everything played so far, in order.
    std::vector<int16_t> Played() const;
    // The length of each buffer played, in samples.
    std::vector<size_t> PlayedLengths() const;
    int SampleRate() const { return sampleRate_; }
    void Advance(int64_t microseconds);

private:
    MemoryAudioBackend& backend_;
    mutable std::mutex lock_;
    bool open_ = false;
    int sampleRate_ = 0;
    BufferDone onDone_;
    std::deque<std::unique_ptr<PlayedBuffer>> queue_;
    std::vector<int16_t> played_;
    std::vector<size_t> lengths_;
    int64_t budget_ = 0;
};

class MemoryAudioBackend : public AudioBackend {
public:
    std::unique_ptr<AudioIn> CreateIn() override;
    std::unique_ptr<AudioOut> CreateOut() override;
    std::vector<std::string> ListInputs() override { return inputNames; }
    std::vector<std::string> ListOutputs() override { return outputNames; }
    int Volume(bool input, const AudioDeviceRef&) override { return input ? inputVolume : outputVolume; }
    bool SetVolume(bool input, const AudioDeviceRef&, int percent) override {
        (input ? inputVolume : outputVolume) = percent;
        return true;
    }
    int inputVolume = 100;
    int outputVolume = 100;

    // The virtual clock: every open device moves on by this much.
    void AdvanceMs(int milliseconds);

    // Devices in the order they were created (still alive).
    std::vector<MemoryAudioIn*> Inputs() const;
    std::vector<MemoryAudioOut*> Outputs() const;

    std::vector<std::string> inputNames{"Default"};
    std::vector<std::string> outputNames{"Default"};
    // A non-zero device result makes the next Opens fail with it.
    int failInputOpen = 0;
    int failOutputOpen = 0;

private:
    friend class MemoryAudioIn;
    friend class MemoryAudioOut;
    mutable std::mutex lock_;
    std::vector<MemoryAudioIn*> inputs_;
    std::vector<MemoryAudioOut*> outputs_;
};

} // namespace kovira
