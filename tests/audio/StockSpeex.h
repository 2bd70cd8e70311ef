#pragma once

// Speex called directly from the system library, the way any other program
// would: the reference our own binding is checked against.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovira::test {

// One packet: `frames` frames of the codec's mode and quality encoded into one bit stream.
std::vector<uint8_t> StockEncodePacket(int speexModeId, int quality, const std::vector<int16_t>& samples,
                                       int frames);
// Every frame of a packet read as one bit stream; stops at the first frame that fails.
std::vector<int16_t> StockDecodePacket(int speexModeId, const uint8_t* data, size_t size, int maxFrames);

// A tone with a slow tremolo, so its envelope is not flat.
std::vector<int16_t> TestTone(int sampleRate, int milliseconds, double frequency = 440.0, int amplitude = 8000);

// Correlation of the two signals' 20 ms energy envelopes, after the best lag
// within maxLagFrames (the second signal may be late).
// bestLagFrames, when given, receives the lag that matched best (in 20 ms frames).
double EnvelopeCorrelation(const std::vector<int16_t>& reference, const std::vector<int16_t>& heard,
                           int sampleRate, int maxLagFrames, int* bestLagFrames = nullptr);
double Energy(const std::vector<int16_t>& samples);

} // namespace kovira::test
