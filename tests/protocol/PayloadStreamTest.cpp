/*
 * Tests the little-endian scalar, counted-string, image-block and font-block encoders and decoders
 * over a MemoryStream. Each write test compares the stream's bytes with a hex golden, then rewinds
 * with Seek(0) so the matching reads consume those same bytes in the same order. The failure tests
 * expect StreamReadError on a short read, and the second test shows that a failed read leaves the
 * position where it was, so later smaller reads still succeed.
 */
#include "protocol/PayloadStream.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

namespace kovira {
namespace {

using test::Hex;

TEST(PayloadStream, ScalarsAreLittleEndian) {
    MemoryStream stream;
    WriteInt32(stream, -2);
    WriteUInt32(stream, 0xA1B2C3D4);
    WriteUInt16(stream, 0x0102);
    WriteByteValue(stream, 1);
    WriteDouble(stream, 2.0);
    // Worked layout: -2 becomes FE FF FF FF, the unsigned values come low byte first, the byte
    // value is a single 01, and 2.0 is an IEEE double whose only non-zero byte is the top one, 40.
    EXPECT_EQ(stream.Bytes(), Hex("FE FF FF FF D4 C3 B2 A1 02 01 01 00 00 00 00 00 00 00 40"));
    // Writing leaves the position at the end, so without this rewind every read below would fail.
    stream.Seek(0);
    EXPECT_EQ(ReadInt32(stream), -2);
    EXPECT_EQ(ReadUInt32(stream), 0xA1B2C3D4);
    EXPECT_EQ(ReadUInt16(stream), 0x0102);
    EXPECT_EQ(ReadByteValue(stream), 1);
    EXPECT_EQ(ReadDouble(stream), 2.0);
}

TEST(PayloadStream, ReadPastTheEndFailsAndKeepsThePosition) {
    MemoryStream stream(Hex("01 02 03"));
    EXPECT_THROW(ReadInt32(stream), StreamReadError);
    // A 4-byte read over 3 bytes consumes nothing, so the position is still 0.
    EXPECT_EQ(stream.Position(), 0u);
    EXPECT_EQ(ReadUInt16(stream), 0x0201);
    // One byte is left here, so both the 2-byte read and Skip(2) fail, yet that byte is still
    // readable afterwards.
    EXPECT_THROW(ReadUInt16(stream), StreamReadError);
    EXPECT_THROW(stream.Skip(2), StreamReadError);
    EXPECT_EQ(ReadByteValue(stream), 3);
}

TEST(CountedString, EmptyIsFourZeroBytes) {
    MemoryStream stream;
    WriteUTF8String(stream, "");
    // A counted string is a 32-bit little-endian byte count followed by the UTF-8 bytes with no
    // terminator, so the empty string is just the count.
    EXPECT_EQ(stream.Bytes(), Hex("00 00 00 00"));
    WriteUTF8String(stream, "\u00e9t\u00e9");
    // The second string is appended after the first: each é takes two UTF-8 bytes, so the count is
    // 5, not 3.
    EXPECT_EQ(stream.Bytes(), Hex("00 00 00 00 | 05 00 00 00 C3 A9 74 C3 A9"));
}

TEST(CountedString, Reading) {
    struct Case {
        const char* hex;
        std::string text;
        size_t endsAt;
    };
    // The trailing 'z' is never consumed, and endsAt checks that the reader stops right after the
    // counted bytes.
    const Case cases[] = {
        {"03 00 00 00 'abc' 'z'", "abc", 7},
        {"00 00 00 00 'z'", "", 4},
        {"FF FF FF FF 'z'", "", 4}, // negative counts are empty and carry nothing
        {"00 00 00 80 'z'", "", 4},
    };
    for (const auto& c : cases) {
        MemoryStream stream(Hex(c.hex));
        EXPECT_EQ(ReadUTF8String(stream), c.text) << c.hex;
        EXPECT_EQ(stream.Position(), c.endsAt) << c.hex;
    }
    // A count beyond the payload fails before anything is allocated.
    for (const char* hex : {"04 00 00 00 'abc'", "FF FF FF 7F 'abc'", "03 00"}) {
        // The cases are a count one byte beyond the data, a count near 2^31, and a count cut short
        // after two bytes.
        MemoryStream stream(Hex(hex));
        EXPECT_THROW(ReadUTF8String(stream), StreamReadError) << hex;
    }
}

TEST(ImageBlockRaw, LayoutAndBounds) {
    MemoryStream stream;
    WriteImageBlock(stream, {ibtPng, {0xAA, 0xBB}});
    // The type goes first as a 32-bit value (ibtPng is 2 here), then a 32-bit byte length, then
    // the encoded bytes.
    EXPECT_EQ(stream.Bytes(), Hex("02 00 00 00 02 00 00 00 AA BB"));
    stream.Seek(0);
    const ImageBlock block = ReadImageBlock(stream);
    EXPECT_EQ(block.type, ibtPng);
    EXPECT_EQ(block.encoded, Hex("AA BB"));

    // A length of F6 FF FF FF is -10, which reads as empty data, and the position stops after the
    // 8 header bytes, leaving 'rest' unread.
    MemoryStream negative(Hex("01 00 00 00 F6 FF FF FF 'rest'"));
    EXPECT_TRUE(ReadImageBlock(negative).encoded.empty());
    EXPECT_EQ(negative.Position(), 8u);

    // A length of 16 with only one byte present throws.
    MemoryStream truncated(Hex("01 00 00 00 10 00 00 00 AA"));
    EXPECT_THROW(ReadImageBlock(truncated), StreamReadError);
}

TEST(FontBlockRaw, GoldenBytesAndRoundTrip) {
    FontBlock font;
    font.faceName = "Tahoma";
    font.size = 12;
    font.charset = 1;
    font.color = 0x0000FF;
    font.height = -16;
    font.pitch = 0;
    font.bold = true;
    font.underline = true;
    MemoryStream stream;
    WriteFontBlock(stream, font);
    // The face name is a counted string, followed by size, charset, color, height and pitch as
    // 32-bit values and then four style bytes; height -16 appears as F0 FF FF FF.
    const auto golden = Hex("06 00 00 00 'Tahoma' | 0C 00 00 00 | 01 00 00 00 | FF 00 00 00 | F0 FF FF FF | "
                            "00 00 00 00 | 01 00 01 00");
    EXPECT_EQ(stream.Bytes(), golden);
    stream.Seek(0);
    EXPECT_EQ(ReadFontBlock(stream), font);

    // Any non-zero style byte sets the style.
    auto styled = golden;
    // 4 + 6 name bytes, plus five 4-byte fields, give 30; the four style bytes bring it to 34, so
    // byte 31 is the second style byte.
    ASSERT_EQ(styled.size(), 34u);
    styled[31] = 0x7F; // italic
    MemoryStream styledStream(styled);
    EXPECT_TRUE(ReadFontBlock(styledStream).italic);

    auto cut = golden;
    // Dropping the last style byte is enough to make the whole read throw.
    cut.pop_back();
    MemoryStream cutStream(cut);
    EXPECT_THROW(ReadFontBlock(cutStream), StreamReadError);
}

} // namespace
} // namespace kovira
