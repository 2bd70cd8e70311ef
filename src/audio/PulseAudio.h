#pragma once

// Sound devices on PulseAudio. Each open device runs one thread of its own:
// capture reads one frame at a time and hands it on; playback writes queued
// buffers with a short server-side buffer and reports each one done as soon
// as the server has taken it, so our own queue count stays close to what is
// really waiting to be heard.

#include "AudioDevice.h"

namespace kovira {

class PulseAudioBackend : public AudioBackend {
public:
    std::unique_ptr<AudioIn> CreateIn() override;
    std::unique_ptr<AudioOut> CreateOut() override;
    std::vector<std::string> ListInputs() override;
    std::vector<std::string> ListOutputs() override;
    int Volume(bool input, const AudioDeviceRef& device) override;
    bool SetVolume(bool input, const AudioDeviceRef& device, int percent) override;
};

// The PulseAudio device names behind the listed entries (after the default).
struct PulseDeviceList {
    std::vector<std::string> descriptions;
    std::vector<std::string> names;
};
PulseDeviceList ListPulseDevices(bool sources);

} // namespace kovira
