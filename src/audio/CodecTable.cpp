/*
 * Looks up Speex parameters by using the codec identifier as an index into a fixed table of rows.
 * Identifiers outside the table share one fallback row. Only identifiers from 1 up to the last row
 * count as usable.
 */
#include "CodecTable.h"

#include <iterator>

namespace kovira {
namespace {

struct CodecRow {
    int modeId;
    int sampleRate;
    int quality;
    int blockSize;
};

constexpr CodecRow kRows[] = {
    {-1, 8000, 4, 65}, {0, 8000, 4, 55},  {1, 16000, 4, 32}, {1, 16000, 5, 42}, {1, 16000, 8, 139},
    {2, 32000, 7, 73}, {2, 32000, 6, 56}, {2, 32000, 8, 74}, {0, 8000, 3, 40},  {1, 16000, 4, 103},
};
constexpr CodecRow kOtherRow = {1, 16000, 4, 0};

const CodecRow& Row(int32_t codecId) {
    // A negative identifier, or one past the ten rows such as 12, gets kOtherRow instead of
    // reading out of bounds.
    if (codecId < 0 || codecId >= static_cast<int32_t>(std::size(kRows))) return kOtherRow;
    return kRows[codecId];
}

} // namespace

int CodecSpeexModeId(int32_t codecId) { return Row(codecId).modeId; }
int CodecSampleRate(int32_t codecId) { return Row(codecId).sampleRate; }
int CodecEncoderQuality(int32_t codecId) { return Row(codecId).quality; }
int CodecBlockSize(int32_t codecId) { return Row(codecId).blockSize; }

// Row 0 exists but is excluded, so UsableCodec(0) returns kFallbackCodecId just as UsableCodec(12)
// does.
bool IsUsableCodec(int32_t codecId) { return codecId >= 1 && codecId < static_cast<int32_t>(std::size(kRows)); }

int32_t UsableCodec(int32_t codecId) { return IsUsableCodec(codecId) ? codecId : kFallbackCodecId; }

} // namespace kovira
