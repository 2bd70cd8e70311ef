#pragma once

// Our own sound device model: 16-bit mono buffers of one 20 ms frame each.
// A capture device hands over every filled buffer on its own thread; a
// playback device takes buffers in order and gives each back ("done") on its
// own thread once it has been played. Counting what is queued stays with
// the owner, so catch-up and dropping work the same on every back end.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovira {

// A device as the settings store it: its position in the list and its name,
// so a changed device order does not switch devices. Position 0 is the
// system's default device.
struct AudioDeviceRef {
    int index = 0;
    std::string name;
};

struct PlayedBuffer {
    std::vector<int16_t> samples;
    uint32_t uid = 0;
};

class AudioIn {
public:
    using FrameReady = std::function<void(const int16_t* samples, size_t count)>;
    virtual ~AudioIn() = default;
    // Starts capturing at `sampleRate` in frames of `frameSamples`, with
    // `numBuffers` frames of device buffering. Throws AudioError.
    virtual void Open(const AudioDeviceRef& device, int sampleRate, size_t frameSamples, int numBuffers,
                      FrameReady onFrame) = 0;
    // Stops; no frame is delivered after it returns.
    virtual void Close() = 0;
};

class AudioOut {
public:
    using BufferDone = std::function<void(std::unique_ptr<PlayedBuffer>)>;
    virtual ~AudioOut() = default;
    virtual void Open(const AudioDeviceRef& device, int sampleRate, BufferDone onDone) = 0;
    // Queues one buffer behind those already written.
    virtual void Write(std::unique_ptr<PlayedBuffer> buffer) = 0;
    // Stops at once; buffers not yet played are discarded without a done notice.
    virtual void Close() = 0;
};

// Makes devices and lists them; one per process in production, one per test
// with the in-memory devices.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::unique_ptr<AudioIn> CreateIn() = 0;
    virtual std::unique_ptr<AudioOut> CreateOut() = 0;
    // Names for the settings window; the first entry is the default device.
    virtual std::vector<std::string> ListInputs() = 0;
    virtual std::vector<std::string> ListOutputs() = 0;
    // The device's own volume in percent (0..100); -1 when it cannot be read.
    virtual int Volume(bool input, const AudioDeviceRef& device) = 0;
    virtual bool SetVolume(bool input, const AudioDeviceRef& device, int percent) = 0;
};

// The position of `device.name` in `names` when it is there, else the stored position.
int ResolveDevice(const AudioDeviceRef& device, const std::vector<std::string>& names);

} // namespace kovira
