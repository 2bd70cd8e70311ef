// Frames made by the stock speexenc tool, packed ten to a packet the way our
// senders pack them, play in full through our player.
#include "StockSpeex.h"
#include "audio/MemoryAudio.h"
#include "audio/TACMOut.h"
#include "support/LocalServices.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace kovira {
namespace {

// The packets of an Ogg stream, in order (one logical stream).
std::vector<std::vector<uint8_t>> OggPackets(const QByteArray& ogg) {
    // The bytes of a packet can span several segments and pages. current therefore carries a
    // partial packet from one page into the next.
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> current;
    const auto* data = reinterpret_cast<const uint8_t*>(ogg.constData());
    const size_t size = static_cast<size_t>(ogg.size());
    size_t at = 0;
    // Each page starts with a 27-byte header that begins "OggS", and byte 26 of that header is the
    // segment count. Parsing stops at the first position that does not hold a full header.
    while (at + 27 <= size && std::memcmp(data + at, "OggS", 4) == 0) {
        const size_t segments = data[at + 26];
        // If the lacing table would run past the end, the pages before it are all that is
        // returned.
        if (at + 27 + segments > size) break;
        const uint8_t* lacing = data + at + 27;
        size_t body = at + 27 + segments;
        for (size_t i = 0; i < segments; ++i) {
            // A segment that runs past the end of the data ends the parse. Any partial packet
            // still in current is dropped.
            if (body + lacing[i] > size) return packets;
            current.insert(current.end(), data + body, data + body + lacing[i]);
            body += lacing[i];
            // A lacing value below 255 ends a packet. A value of 255 means the packet goes on into
            // the next segment.
            if (lacing[i] < 255) packets.push_back(std::exchange(current, {}));
        }
        // The next page starts right after this page's body.
        at = body;
    }
    return packets;
}

TEST(Interop, FramesFromSpeexencPlayInFull) {
    if (!test::HaveProgram("speexenc")) GTEST_SKIP() << "speexenc is not installed (scripts/install-deps)";
    QTemporaryDir dir;
    const auto tone = test::TestTone(16000, 1000, 440.0, 6000);
    const QString raw = dir.path() + "/tone.raw", spx = dir.path() + "/tone.spx";
    QFile out(raw);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(tone.data()), static_cast<qint64>(tone.size() * 2));
    out.close();
    // The encoder runs wide band at quality 4 with complexity 3, on raw 16-bit little-endian mono
    // at 16000 Hz, the same layout as the tone written above.
    ASSERT_EQ(QProcess::execute("speexenc", {"-w", "--quality", "4", "--comp", "3", "--rate", "16000", "--le",
                                             "--16bit", raw, spx}),
              0);
    QFile in(spx);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const auto packets = OggPackets(in.readAll());
    // The first two packets are skipped. The next fifty are the 20 ms frames of the one-second
    // tone, each 32 bytes.
    ASSERT_GE(packets.size(), 52u); // header, comments, fifty frames
    std::vector<uint8_t> frames;
    for (size_t i = 2; i < 52; ++i) {
        EXPECT_EQ(packets[i].size(), 32u);
        frames.insert(frames.end(), packets[i].begin(), packets[i].end());
    }

    MemoryAudioBackend backend;
    auto device = backend.CreateOut();
    auto* speaker = static_cast<MemoryAudioOut*>(device.get());
    // The player uses codec 2 with 5 normal and 5 catch-up packets of 200 ms, which gives it room
    // for all fifty frames.
    TACMOut player(std::move(device), 2, 5, 5, 200, nullptr);
    player.Open({});
    // Five 320-byte packets are sent, each holding ten of the 32-byte frames, all from uid 9,
    // without catch-up.
    for (size_t p = 0; p < 5; ++p) player.Play(frames.data() + p * 320, 320, false, 9);
    // The clock runs 1200 ms, longer than the one second of sound, so every frame has time to
    // play.
    backend.AdvanceMs(1200);
    const auto played = speaker->Played();
    // Fifty frames of 320 samples each must come out, so no frame is lost.
    ASSERT_EQ(played.size(), 50u * 320);
    EXPECT_GT(test::EnvelopeCorrelation(tone, played, 16000, 5), 0.5);
    EXPECT_GT(test::Energy(played), test::Energy(tone) * 0.3);
}

} // namespace
} // namespace kovira
