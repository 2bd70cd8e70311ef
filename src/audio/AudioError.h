#pragma once

// Errors of the audio devices, worded as the classroom has always shown them.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kovira {

// Device result codes the messages know.
namespace audioresult {
constexpr int kError = 1;
constexpr int kBadDeviceId = 2;
constexpr int kAllocated = 4;
constexpr int kInvalidHandle = 5;
constexpr int kNoDriver = 6;
constexpr int kNoMem = 7;
constexpr int kBadFormat = 32;
} // namespace audioresult

// "<name>" followed by the text for the result.
std::string AudioErrorText(const std::string& name, int result);

class AudioError : public std::runtime_error {
public:
    AudioError(const std::string& name, int result) : std::runtime_error(AudioErrorText(name, result)) {}
    explicit AudioError(const std::string& message) : std::runtime_error(message) {}
};

// The largest sample of 16-bit data (not the largest magnitude), −32768 when
// empty; the largest byte for 8-bit data; −1 for any other width.
int GetPeakLevel(const void* data, size_t size, int bitsPerSample);

} // namespace kovira
