#pragma once

// What a room's audio codec identifier means for Speex.

#include <cstdint>

namespace kovira {

int CodecSpeexModeId(int32_t codecId);
int CodecSampleRate(int32_t codecId);
int CodecEncoderQuality(int32_t codecId);
// The block size peers that cut packets into fixed blocks use; we decode
// packets as one bit stream and keep it only for them.
int CodecBlockSize(int32_t codecId);

// The codec a voice connection really uses: identifiers Speex has no mode
// for (0) or that name no codec at all fall back to 2 (wide-band, quality 4).
constexpr int32_t kFallbackCodecId = 2;
bool IsUsableCodec(int32_t codecId);
int32_t UsableCodec(int32_t codecId);

// Samples in one 20 ms frame at the codec's rate.
inline int CodecFrameSamples(int32_t codecId) { return CodecSampleRate(codecId) / 50; }

} // namespace kovira
