/*
 * Tests how pictures, fonts and colours travel as blocks. EncodeImageBlock picks JPEG, PNG or BMP
 * by block type, and WriteImage, ReadImage and DecodeImageBlock bring the pixels back. WriteFont,
 * ReadFont and ApplyFontBlock map a QFont and colour to wire fields, and ColorFromWire and
 * ColorToWire convert colour values. Image checks inspect encoder settings inside the produced
 * bytes rather than whole files.
 */
#include "graphics/FontBlock.h"
#include "graphics/ImageBlock.h"
#include "support/Hex.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace kovira::graphics {
namespace {

using test::Hex;

// The picture is 64x48: the left half is red, the top right is green, and the bottom right is left
// transparent so the JPEG case can check how alpha is flattened.
QImage TestPicture() {
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 48, QColor(200, 30, 30));
    painter.fillRect(32, 0, 32, 24, QColor(20, 160, 40));
    return image;
}

// The first value of the first quantisation table in a JPEG file.
int FirstQuantValue(const std::vector<uint8_t>& jpeg) {
    // After the FF DB marker come a two-byte length and a precision and table byte, so the first
    // 8-bit table value sits at i+5. The function returns -1 if no table is found.
    for (size_t i = 0; i + 5 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return jpeg[i + 5];
    return -1;
}

TEST(ImageBlocks, EachTypeUsesItsFormat) {
    const QImage picture = TestPicture();

    const ImageBlock jpeg = EncodeImageBlock(picture, ibtJpeg);
    ASSERT_GT(jpeg.encoded.size(), 4u);
    EXPECT_EQ(jpeg.encoded[0], 0xFF);
    // FF D8 is the JPEG start-of-image marker.
    EXPECT_EQ(jpeg.encoded[1], 0xD8);
    // Quality 70 scales the standard luminance table by 60%: 16 becomes 10.
    EXPECT_EQ(FirstQuantValue(jpeg.encoded), 10);

    const ImageBlock png = EncodeImageBlock(picture, ibtPng);
    ASSERT_GT(png.encoded.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.encoded.begin(), png.encoded.begin() + 4), Hex("89 'PNG'"));
    // The zlib header inside IDAT: deflate, and the "maximum compression"
    // level field, written only by levels 7 to 9 (the default 6 gives 2).
    const std::string bytes(png.encoded.begin(), png.encoded.end());
    const size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The two bytes after the IDAT type are the zlib header, and a low nibble of 8 means deflate.
    EXPECT_EQ(static_cast<uint8_t>(bytes[idat + 4]) & 0x0F, 8);
    EXPECT_EQ(static_cast<uint8_t>(bytes[idat + 5]) >> 6, 3);

    // Any type other than the JPEG and PNG types, negative ones included, produces a BMP file and
    // keeps the given type number.
    for (int32_t type : {0, 3, -7}) {
        const ImageBlock bmp = EncodeImageBlock(picture, type);
        EXPECT_EQ(bmp.type, type);
        ASSERT_GT(bmp.encoded.size(), 2u);
        EXPECT_EQ(bmp.encoded[0], 'B');
        EXPECT_EQ(bmp.encoded[1], 'M');
    }
}

TEST(ImageBlocks, DecodeByTypeKeepsPixels) {
    const QImage picture = TestPicture();
    // PNG and type 3 (bitmap) are lossless, so a pixel in the red half comes back exactly.
    for (int32_t type : {int32_t{ibtPng}, int32_t{3}}) {
        MemoryStream stream;
        WriteImage(stream, picture, type);
        stream.Seek(0);
        const QImage back = ReadImage(stream);
        ASSERT_FALSE(back.isNull()) << type;
        EXPECT_EQ(back.size(), picture.size());
        EXPECT_EQ(back.pixelColor(10, 10), QColor(200, 30, 30)) << type;
        // Reading consumes exactly the bytes that were written, leaving nothing behind for the
        // next read.
        EXPECT_EQ(stream.Remaining(), 0u);
    }
    // JPEG: transparent areas come back white, colours within compression noise.
    MemoryStream stream;
    WriteImage(stream, picture, ibtJpeg);
    stream.Seek(0);
    const QImage jpeg = ReadImage(stream);
    ASSERT_FALSE(jpeg.isNull());
    // (60, 44) lies in the transparent bottom-right quadrant; requiring each channel to exceed 240
    // allows for compression noise.
    const QColor corner = jpeg.pixelColor(60, 44);
    EXPECT_GT(corner.red(), 240);
    EXPECT_GT(corner.green(), 240);
    EXPECT_GT(corner.blue(), 240);
}

TEST(ImageBlocks, BadPicturesDecodeToNothing) {
    // A JPEG with only a few header bytes does not decode, and neither does an empty PNG.
    EXPECT_TRUE(DecodeImageBlock({ibtJpeg, Hex("FF D8 FF 00 01 02")}).isNull());
    EXPECT_TRUE(DecodeImageBlock({ibtPng, {}}).isNull());
    // A PNG announced as JPEG is not guessed from its content.
    EXPECT_TRUE(DecodeImageBlock({ibtJpeg, EncodeImageBlock(TestPicture(), ibtPng).encoded}).isNull());
    // A bitmap header announcing 60000 x 60000 pixels (over 10 GB) is refused by the limit.
    auto huge = Hex("'BM' 36 00 00 00 00 00 00 00 36 00 00 00 | 28 00 00 00 60 EA 00 00 60 EA 00 00 01 00 18 00 "
                    "00 00 00 00 00 00 00 00 13 0B 00 00 13 0B 00 00 00 00 00 00 00 00 00 00");
    // Zero bytes are appended after the header, so the refusal rests on the announced size rather
    // than on a bare header.
    huge.resize(huge.size() + 64);
    EXPECT_TRUE(DecodeImageBlock({ibtBitmap, huge}).isNull());
}

TEST(FontBlocks, QtFontToWireAndBack) {
    QFont font("Tahoma");
    font.setPointSize(12);
    font.setBold(true);
    font.setUnderline(true);
    MemoryStream stream;
    WriteFont(stream, font, QColor(255, 0, 0));
    // The red colour goes out with red in the low byte (FF 00 00 00), the layout ColorToWire uses.
    // The height field appears as F0 FF FF FF, which is -16.
    EXPECT_EQ(stream.Bytes(), Hex("06 00 00 00 'Tahoma' | 0C 00 00 00 | 01 00 00 00 | FF 00 00 00 | F0 FF FF FF | "
                                  "00 00 00 00 | 01 00 01 00"));
    stream.Seek(0);
    QFont back;
    QColor color;
    ReadFont(stream, back, color);
    EXPECT_EQ(back.family(), "Tahoma");
    EXPECT_EQ(back.pixelSize(), 16); // the height prevails over the size
    EXPECT_TRUE(back.bold());
    EXPECT_FALSE(back.italic());
    EXPECT_TRUE(back.underline());
    EXPECT_FALSE(back.strikeOut());
    EXPECT_EQ(color, QColor(255, 0, 0));
}

TEST(FontBlocks, ReadingClearsStylesNotInTheBlock) {
    FontBlock block;
    block.faceName = "Liberation Sans";
    block.size = 10;
    // A height of 0 leaves the point size of 10 in force.
    block.height = 0;
    QFont font;
    font.setItalic(true);
    font.setStrikeOut(true);
    QColor color;
    ApplyFontBlock(block, font, color);
    // Italic and strike-out, set before the call, must be cleared because the block does not ask
    // for them.
    EXPECT_FALSE(font.italic());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_EQ(font.pointSize(), 10);
}

TEST(Colors, WireValues) {
    // A wire colour holds red in the low byte, then green, then blue: 0x00FF8040 is red 0x40,
    // green 0x80 and blue 0xFF.
    EXPECT_EQ(ColorFromWire(0x00FF8040), QColor(0x40, 0x80, 0xFF));
    EXPECT_EQ(ColorToWire(QColor(0x40, 0x80, 0xFF)), 0x00FF8040);
    // Values with the top bit set do not encode RGB; their low byte selects a fixed colour.
    EXPECT_EQ(ColorFromWire(static_cast<int32_t>(0xFF000008)), QColor(0, 0, 0));       // window text
    EXPECT_EQ(ColorFromWire(static_cast<int32_t>(0xFF000005)), QColor(255, 255, 255)); // window
    EXPECT_EQ(ColorFromWire(static_cast<int32_t>(0x8000000F)), QColor(240, 240, 240)); // button face
}

} // namespace
} // namespace kovira::graphics
