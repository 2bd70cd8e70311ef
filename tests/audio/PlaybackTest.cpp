/*
 * Tests playback with TACMOut on a MemoryAudioBackend, which records each frame it is handed and
 * its length. PlayerFixture sets buffer depths from packet length and packet counts, then opens
 * the player. PlayFrames encodes a tone with stock Speex and passes it to Play, with or without
 * catch-up. The tests check the shortening rule, how queue depth follows packet settings, when
 * frames are dropped or shortened, exact decoding for every codec, the codec-2 fallback, and that
 * short input or a closed player plays nothing.
 */
#include "StockSpeex.h"
#include "audio/CodecTable.h"
#include "audio/MemoryAudio.h"
#include "audio/TACMOut.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kovira {
namespace {

using test::StockEncodePacket;

// 200 ms packets, five packets of normal depth and five of catch-up: 50 and 100 frames.
struct PlayerFixture {
    // Depth in frames is packetMs × buffers / 20, and the catch-up allowance is packetMs × catchup
    // / 20. The defaults give 50 and 50.
    explicit PlayerFixture(int32_t codec = 2, int packetMs = 200, int buffers = 5, int catchup = 5) {
        auto device = backend.CreateOut();
        out = static_cast<MemoryAudioOut*>(device.get());
        player = std::make_unique<TACMOut>(std::move(device), codec, buffers, catchup, packetMs, nullptr);
        player->Open({});
    }
    // One packet of `frames` frames of a tone.
    void PlayFrames(int frames, bool catchup, uint32_t uid = 7) {
        // Packets are always encoded as codec 2, whatever codec the fixture was built with. The
        // fallback test relies on this.
        const int32_t codec = 2;
        const auto samples = test::TestTone(CodecSampleRate(codec), frames * 20);
        const auto packet =
            StockEncodePacket(CodecSpeexModeId(codec), CodecEncoderQuality(codec), samples, frames);
        player->Play(packet.data(), packet.size(), catchup, uid);
    }
    MemoryAudioBackend backend;
    MemoryAudioOut* out = nullptr;
    std::unique_ptr<TACMOut> player;
};

// The input is a ramp from 1 to 320, so each value shows its position. Removing every thirteenth
// sample takes out 24 of them (13, 26, 39 and so on), which leaves 296.
TEST(CatchUp, ShorteningLeavesOutEveryThirteenthSample) {
    std::vector<int16_t> frame(320);
    std::iota(frame.begin(), frame.end(), 1);
    const auto shortened = ShortenFrame(frame.data(), frame.size());
    EXPECT_EQ(shortened.size(), 296u);
    EXPECT_EQ(shortened[11], 12);
    EXPECT_EQ(shortened[12], 14); // 13 is gone
    EXPECT_EQ(shortened[23], 25); // and 26
    EXPECT_EQ(shortened[24], 27);
    EXPECT_EQ(std::count(shortened.begin(), shortened.end(), 39), 0);
}

// For example, 333 ms × 5 / 20 gives 83 rounded down, and 333 × 1 / 20 gives 16. The restore
// threshold starts equal to the depth.
TEST(CatchUp, DepthsComeFromPacketsAndPacketLength) {
    struct Case {
        int packetMs, buffers, catchup, depth, extra;
    } cases[] = {{200, 5, 5, 50, 50}, {100, 3, 2, 15, 10}, {333, 5, 1, 83, 16}};
    for (const Case& c : cases) {
        PlayerFixture f(2, c.packetMs, c.buffers, c.catchup);
        EXPECT_EQ(f.player->NumBuffers(), c.depth);
        EXPECT_EQ(f.player->NumCatchupBuffers(), c.extra);
        EXPECT_EQ(f.player->RestoreThreshold(), c.depth);
    }
}

// Sixty frames arrive, but only the 50-frame depth is queued, and the last 10 are dropped. Every
// queued frame plays at its full 320 samples.
TEST(CatchUp, WithoutCatchUpFramesOverTheDepthAreDropped) {
    PlayerFixture f;
    for (int i = 0; i < 6; ++i) f.PlayFrames(10, false);
    EXPECT_EQ(f.player->CurrentBufCount(), 50);
    EXPECT_EQ(f.out->Queued(), 50u);
    f.backend.AdvanceMs(5000);
    const auto lengths = f.out->PlayedLengths();
    ASSERT_EQ(lengths.size(), 50u);
    EXPECT_TRUE(std::all_of(lengths.begin(), lengths.end(), [](size_t n) { return n == 320; }));
    EXPECT_EQ(f.player->CurrentBufCount(), 0);
}

// Of the 120 frames, 50 fill the depth at full length and 50 more fill the catch-up allowance
// shortened to 296. The last 20 are dropped. While catching up, the threshold is 1, and it goes
// back to 50 once the queue empties.
TEST(CatchUp, OverTheDepthFramesAreShortenedUpToTheLimitThenDropped) {
    PlayerFixture f;
    for (int i = 0; i < 12; ++i) f.PlayFrames(10, true); // 120 frames arrive at once
    EXPECT_EQ(f.player->CurrentBufCount(), 100);
    EXPECT_EQ(f.player->RestoreThreshold(), 1);
    f.backend.AdvanceMs(5000);
    const auto lengths = f.out->PlayedLengths();
    ASSERT_EQ(lengths.size(), 100u);
    EXPECT_EQ(std::count(lengths.begin(), lengths.begin() + 50, 320u), 50);
    EXPECT_EQ(std::count(lengths.begin() + 50, lengths.end(), 296u), 50);
    EXPECT_EQ(f.player->RestoreThreshold(), 50); // drained: normal again
}

// After 600 ms, 30 frames are left: 20 normal and 10 shortened. The next 10 are still shortened,
// although the queue is below the depth, because the threshold stays at 1 until the queue drains.
// That makes 20 shortened frames in total, and only after draining do new frames play at full
// length.
TEST(CatchUp, ShorteningGoesOnUntilTheQueueHasDrainedToOneFrame) {
    PlayerFixture f;
    for (int i = 0; i < 6; ++i) f.PlayFrames(10, true); // 50 normal + 10 shortened
    f.backend.AdvanceMs(20 * 30);                         // 30 normal frames played: 30 left, below the depth
    EXPECT_EQ(f.player->CurrentBufCount(), 30);
    f.PlayFrames(10, true);
    f.backend.AdvanceMs(5000);
    auto lengths = f.out->PlayedLengths();
    ASSERT_EQ(lengths.size(), 70u);
    EXPECT_EQ(std::count(lengths.begin() + 50, lengths.end(), 296u), 20); // still in catch-up
    f.PlayFrames(10, true);
    f.backend.AdvanceMs(5000);
    lengths = f.out->PlayedLengths();
    EXPECT_EQ(std::count(lengths.begin() + 70, lengths.end(), 320u), 10); // normal after draining
}

// Packets of ten frames in one bit stream, as every sender makes them: all
// ten frames come out for every codec, including those whose frames do not
// fill the fixed block size of their table row.
TEST(Decoding, EveryFrameOfAPacketIsPlayedForEveryCodec) {
    // A 200 ms tone makes one ten-frame packet for each codec. The player must queue all ten, play
    // rate / 50 × 10 samples, and match stock Speex sample for sample.
    for (int32_t codec = 1; codec <= 9; ++codec) {
        SCOPED_TRACE(codec);
        PlayerFixture f(codec);
        const int rate = CodecSampleRate(codec);
        const auto samples = test::TestTone(rate, 200);
        const auto packet = StockEncodePacket(CodecSpeexModeId(codec), CodecEncoderQuality(codec), samples, 10);
        f.player->Play(packet.data(), packet.size(), false, 3);
        EXPECT_EQ(f.player->CurrentBufCount(), 10);
        f.backend.AdvanceMs(1000);
        const auto played = f.out->Played();
        ASSERT_EQ(played.size(), static_cast<size_t>(rate / 50 * 10));
        // The same frames stock Speex decodes from the packet.
        const auto expected = test::StockDecodePacket(CodecSpeexModeId(codec), packet.data(), packet.size(), 10);
        EXPECT_EQ(played, expected);
    }
}

TEST(Decoding, CodecsWithoutAModeDecodeAsCodecTwo) {
    // Both 0 and 42 lack a Speex mode. The player must fall back to codec 2's 16000 Hz and decode
    // a codec-2 packet into ten frames.
    for (int32_t codec : {0, 42}) {
        PlayerFixture f(codec);
        EXPECT_EQ(f.player->SampleRate(), 16000);
        f.PlayFrames(10, false);
        EXPECT_EQ(f.player->CurrentBufCount(), 10);
    }
}

// Empty and three-byte inputs may queue at most one frame. After Close, a valid packet must queue
// nothing at all.
TEST(Decoding, EmptyGarbageOrClosedPlaysNothingAndNeverCrashes) {
    PlayerFixture f;
    const uint8_t garbage[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    f.player->Play(garbage, 0, false, 1);
    f.player->Play(garbage, 3, false, 1);
    EXPECT_LE(f.player->CurrentBufCount(), 1);
    f.player->Close();
    f.PlayFrames(10, false);
    EXPECT_EQ(f.out->Queued(), 0u);
}

} // namespace
} // namespace kovira
