/*
 * Checks the codec lookup functions against a table written by hand, row by row. It also checks
 * that ids without a Speex mode fall back to codec 2. Finally it checks how AudioErrorText formats
 * device results and how GetPeakLevel picks a peak for each sample width.
 */
#include "audio/AudioError.h"
#include "audio/CodecTable.h"

#include <gtest/gtest.h>

namespace kovira {
namespace {

// One expected row holds the Speex mode id, sample rate, encoder quality and block size in bytes
// for a codec id.
struct CodecRow {
    int32_t id;
    int mode, rate, quality, block;
};

// Written from the room codec table, not from the code.
constexpr CodecRow kTable[] = {
    {0, -1, 8000, 4, 65},  {1, 0, 8000, 4, 55},   {2, 1, 16000, 4, 32}, {3, 1, 16000, 5, 42},
    {4, 1, 16000, 8, 139}, {5, 2, 32000, 7, 73},  {6, 2, 32000, 6, 56}, {7, 2, 32000, 8, 74},
    {8, 0, 8000, 3, 40},   {9, 1, 16000, 4, 103}, {10, 1, 16000, 4, 0}, {-1, 1, 16000, 4, 0},
    {65535, 1, 16000, 4, 0},
};

// The table also holds ids outside 0 to 9, such as 10, -1 and 65535. Each of them must get mode 1,
// 16000 Hz, quality 4 and block size 0.
TEST(CodecTable, EveryIdentifierMapsAsTheRoomTableSays) {
    for (const CodecRow& row : kTable) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(CodecSpeexModeId(row.id), row.mode);
        EXPECT_EQ(CodecSampleRate(row.id), row.rate);
        EXPECT_EQ(CodecEncoderQuality(row.id), row.quality);
        EXPECT_EQ(CodecBlockSize(row.id), row.block);
    }
}

TEST(CodecTable, CodecsWithoutASpeexModeFallBackToWideBand) {
    // Any id without a mode must map to 2, whether it is 0, negative or large. Ids 1 to 9 map to
    // themselves.
    for (int32_t id : {0, 10, -5, 1000}) EXPECT_EQ(UsableCodec(id), 2) << id;
    for (int32_t id = 1; id <= 9; ++id) EXPECT_EQ(UsableCodec(id), id);
}

TEST(AudioErrors, DeviceResultsReadAsTheClassroomShowsThem) {
    // A code of 1 gives only the prefix, and known codes add their message after a space. An
    // unknown code such as 99 gives the "raised an unknown error (code #99)" form.
    EXPECT_EQ(AudioErrorText("WaveIn-Open", 1), "WaveIn-Open");
    EXPECT_EQ(AudioErrorText("WaveIn-Open", 2), "WaveIn-Open The specified resource does not exist.");
    EXPECT_EQ(AudioErrorText("WaveOut-Write", 514),
              "WaveOut-Write Cannot perform this action on a header that has not been prepared.");
    EXPECT_EQ(AudioErrorText("WaveOutOpen", 99), "WaveOutOpen raised an unknown error (code #99)");
}

TEST(AudioErrors, PeakLevelIsTheLargestSampleNotTheLargestMagnitude) {
    const int16_t samples[] = {-30000, 12, 7, -5};
    // The length is in bytes, so the 8 bytes here hold four samples. The peak is 12, the largest
    // signed value, even though -30000 is the largest in magnitude. An empty buffer gives -32768.
    EXPECT_EQ(GetPeakLevel(samples, sizeof samples, 16), 12);
    EXPECT_EQ(GetPeakLevel(samples, 0, 16), -32768);
    const uint8_t bytes[] = {3, 200, 17};
    // 8-bit samples are read as unsigned bytes, so 200 is the peak. A width of 24 is not handled
    // and gives -1.
    EXPECT_EQ(GetPeakLevel(bytes, sizeof bytes, 8), 200);
    EXPECT_EQ(GetPeakLevel(bytes, sizeof bytes, 24), -1);
}

} // namespace
} // namespace kovira
