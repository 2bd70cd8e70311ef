/*
 * Tests capture with TACMIn on a MemoryAudioBackend, so time moves only when AdvanceMs is called.
 * Each test builds a CaptureFixture, which creates the input device, hands it to TACMIn and opens
 * the capture. The fixture then records every finished packet through OnBufferFull and counts idle
 * frames through OnIdle. The tests change mute, voice detection and the echo canceller, feed
 * samples into the memory microphone and advance the clock. They then check packet counts, or
 * decode the packets with stock Speex and compare them with the sound that went in.
 */
#include "StockSpeex.h"
#include "audio/CodecTable.h"
#include "audio/MemoryAudio.h"
#include "audio/SpeexLibrary.h"
#include "audio/TACMIn.h"

#include <gtest/gtest.h>

namespace kovira {
namespace {

struct CaptureFixture {
    // With the defaults, codec 2 and 200 ms packets give ten 20 ms frames per packet. Open is
    // called last, after both callbacks are set, so no frame can finish before the fixture is
    // listening.
    explicit CaptureFixture(int32_t codec = 2, int packetMs = 200) : codec(codec) {
        auto device = backend.CreateIn();
        in = static_cast<MemoryAudioIn*>(device.get());
        capture = std::make_unique<TACMIn>(std::move(device), codec, false, false, packetMs, nullptr);
        // Every buffer must arrive compressed. Its bytes are copied into packets, so tests can
        // inspect them after the callback returns.
        capture->OnBufferFull = [this](TACMIn&, const uint8_t* data, size_t size, bool compressed) {
            EXPECT_TRUE(compressed);
            packets.emplace_back(data, data + size);
        };
        // This counts frames that produce no packet. The muted test expects 20 for 400 ms, which
        // is one per 20 ms frame.
        capture->OnIdle = [this](TACMIn&) { ++idles; };
        capture->Open({});
    }
    int32_t codec;
    MemoryAudioBackend backend;
    MemoryAudioIn* in = nullptr;
    std::unique_ptr<TACMIn> capture;
    std::vector<std::vector<uint8_t>> packets;
    int idles = 0;
};

// The frame count is packetMs divided by 20 ms, rounded down. For example, 333 gives 16, and 10
// gives 0 because it is shorter than one frame.
TEST(Capture, PacketLengthGivesFramesPerPacket) {
    struct Case {
        int packetMs, frames;
    } cases[] = {{200, 10}, {333, 16}, {20, 1}, {100, 5}, {10, 0}};
    for (const Case& c : cases) {
        CaptureFixture f(2, c.packetMs);
        EXPECT_EQ(f.capture->CompressedBuffersPerPacket(), c.frames) << c.packetMs;
    }
}

// Voice detection is off here, so only mute decides what is sent. While muted, 400 ms gives 20
// idle frames and no packets. Once unmuted, the same 400 ms gives two 200 ms packets.
TEST(Capture, OpensMutedAndOnlyUnmutedFramesBecomePackets) {
    CaptureFixture f;
    f.capture->SetVAD(false);
    EXPECT_TRUE(f.capture->Mute());
    f.backend.AdvanceMs(400);
    EXPECT_EQ(f.idles, 20);
    EXPECT_TRUE(f.packets.empty());
    f.capture->SetMute(false);
    f.backend.AdvanceMs(400);
    EXPECT_EQ(f.packets.size(), 2u);
}

// Voice detection is left at its default, and this test expects it to be on. A full second of
// silence produces nothing, while 200 ms of tone at 16000 Hz fills exactly one packet.
TEST(Capture, SilenceIsNeverSentWhileVoiceDetectionIsOn) {
    CaptureFixture f;
    f.capture->SetMute(false);
    f.backend.AdvanceMs(1000);
    EXPECT_TRUE(f.packets.empty());
    f.in->Feed(test::TestTone(16000, 200));
    f.backend.AdvanceMs(200);
    EXPECT_EQ(f.packets.size(), 1u);
}

// Our packets are what stock Speex reads: ten frames in one bit stream,
// and the sound survives the trip.
TEST(Capture, PacketsDecodeWithStockSpeexForEveryCodec) {
    // For every codec with a Speex mode, one second of tone gives five 200 ms packets. Each packet
    // must decode to rate / 50 × 10 samples, for example 16000 / 50 × 10 = 3200.
    for (int32_t codec = 1; codec <= 9; ++codec) {
        SCOPED_TRACE(codec);
        CaptureFixture f(codec);
        f.capture->SetVAD(false);
        f.capture->SetMute(false);
        const int rate = CodecSampleRate(codec);
        const auto tone = test::TestTone(rate, 1000, 440.0, 6000);
        f.in->Feed(tone);
        f.backend.AdvanceMs(1000);
        ASSERT_EQ(f.packets.size(), 5u);
        std::vector<int16_t> decoded;
        for (const auto& packet : f.packets) {
            const auto frames = test::StockDecodePacket(CodecSpeexModeId(codec), packet.data(), packet.size(), 10);
            EXPECT_EQ(frames.size(), static_cast<size_t>(rate / 50 * 10));
            decoded.insert(decoded.end(), frames.begin(), frames.end());
        }
        // The decoded sound must follow the tone's envelope and keep at least a fifth of its
        // energy. This checks that it is the same sound and not just the right length.
        EXPECT_GT(test::EnvelopeCorrelation(tone, decoded, rate, 3), 0.5);
        EXPECT_GT(test::Energy(decoded), test::Energy(tone) * 0.2);
    }
}

// Codec 0 has no Speex mode, so capture takes codec 2's 16000 Hz rate and 320-sample frames. A 200
// ms packet is then 320 bytes.
TEST(Capture, CodecWithoutAModeEncodesAsCodecTwo) {
    CaptureFixture f(0);
    EXPECT_EQ(f.capture->SampleRate(), 16000);
    EXPECT_EQ(f.capture->FrameSize(), 320);
    f.capture->SetVAD(false);
    f.capture->SetMute(false);
    f.backend.AdvanceMs(200);
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packets[0].size(), 320u); // ten 32-byte wide-band frames at quality 4
}

// Each setter must be readable through its getter, including turning denoise back off.
TEST(Capture, PreprocessorSettingsReadBack) {
    CaptureFixture f;
    f.capture->SetDenoise(true);
    f.capture->SetAGC(true);
    EXPECT_TRUE(f.capture->Denoise());
    EXPECT_TRUE(f.capture->AGC());
    f.capture->SetDenoise(false);
    EXPECT_FALSE(f.capture->Denoise());
    f.capture->SetEncoderQuality(7);
    EXPECT_EQ(f.capture->EncoderQuality(), 7);
}

// With the far end's own sound as reference, the echo canceller takes it
// out of what the microphone hears.
TEST(Capture, EchoCancellerRemovesThePlayedSound) {
    // The echo state works on 320-sample frames, which is 20 ms at 16 kHz, with a 1024-sample
    // filter.
    ASSERT_TRUE(LoadSpeexLibrary());
    SpeexEchoState* echo = Speex().echo_state_init(320, 1024);
    int rate = 16000;
    Speex().echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    CaptureFixture f;
    f.capture->SetVAD(false);
    f.capture->SetMute(false);
    f.capture->SetEchoCanceller(echo);
    const auto far = test::TestTone(16000, 4000, 300.0, 8000);
    std::vector<double> residual;
    // For each 20 ms frame, the far-end frame is published as the last played frame under EchoLock
    // before the same samples reach the microphone. Only then is the clock advanced, so the
    // canceller sees the reference together with its echo.
    for (size_t at = 0; at + 320 <= far.size(); at += 320) {
        {
            std::lock_guard guard(EchoLock());
            LastPlayedFrame().assign(far.begin() + static_cast<long>(at), far.begin() + static_cast<long>(at) + 320);
        }
        f.in->Feed(std::vector<int16_t>(far.begin() + static_cast<long>(at), far.begin() + static_cast<long>(at) + 320));
        f.backend.AdvanceMs(20);
    }
    // The canceller is detached before its state is destroyed, so capture holds no pointer to the
    // freed state.
    f.capture->SetEchoCanceller(nullptr);
    Speex().echo_state_destroy(echo);
    // The last second, once the filter has adapted, is far quieter than the far end.
    std::vector<int16_t> decoded;
    // Four seconds give 20 packets. The last five cover the final second, and they decode with
    // mode 1, the mode the codec table gives codec 2.
    for (size_t i = f.packets.size() - 5; i < f.packets.size(); ++i) {
        const auto frames = test::StockDecodePacket(1, f.packets[i].data(), f.packets[i].size(), 10);
        decoded.insert(decoded.end(), frames.begin(), frames.end());
    }
    EXPECT_LT(test::Energy(decoded), test::Energy(far) * 0.1);
}

} // namespace
} // namespace kovira
