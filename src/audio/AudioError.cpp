/*
 * Builds the messages of AudioError from device result codes, and measures the peak of a raw
 * sample buffer.
 */
#include "AudioError.h"

#include <algorithm>
#include <cstring>

namespace kovira {

std::string AudioErrorText(const std::string& name, int result) {
    // Code 1 yields the name alone. Unlisted codes show their number: ("Mic", 3) gives "Mic raised
    // an unknown error (code #3)".
    switch (result) {
    case 1: return name;
    case 2: return name + " The specified resource does not exist.";
    case 4: return name + " The specified resource is already in use.";
    case 5: return name + " The specified handle is invalid.";
    case 6: return name + " A suitable driver is not available to provide valid format selections.";
    case 7: return name + " The system is unable to allocate resources.";
    case 10: return name + " At least one flag is invalid.";
    case 11: return name + " At least one parameter is invalid.";
    case 32: return name + " Unsupported audio format.";
    case 35: return name + " The specified device does not support asynchronous operation.";
    case 512: return name + " The requested operation cannot be performed.";
    case 513: return name + " The conversion stream is already in use.";
    case 514: return name + " Cannot perform this action on a header that has not been prepared.";
    default: return name + " raised an unknown error (code #" + std::to_string(result) + ")";
    }
}

int GetPeakLevel(const void* data, size_t size, int bitsPerSample) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bitsPerSample == 8) {
        int peak = 0;
        // 8-bit samples are read as unsigned bytes 0..255, so the peak starts at 0 and an empty
        // buffer gives 0.
        for (size_t i = 0; i < size; ++i) peak = std::max<int>(peak, bytes[i]);
        return peak;
    }
    if (bitsPerSample != 16) return -1;
    int peak = -32768;
    // The condition i + 1 < size reads only whole samples: a 5-byte buffer gives two samples and
    // its last byte is ignored.
    for (size_t i = 0; i + 1 < size; i += 2) {
        int16_t sample;
        // memcpy reads a sample at any alignment, in host byte order.
        std::memcpy(&sample, bytes + i, sizeof sample);
        peak = std::max<int>(peak, sample);
    }
    return peak;
}

} // namespace kovira
