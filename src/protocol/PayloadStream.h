#pragma once

// The value encodings of command payloads: little-endian integers, single
// bytes, counted UTF-8 strings, and the raw form of image and font blocks.
// Decoding of the pictures and fonts themselves lives in src/graphics.

#include "MemoryStream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovira {

void WriteInt32(MemoryStream& stream, int32_t value);
int32_t ReadInt32(MemoryStream& stream);
void WriteUInt32(MemoryStream& stream, uint32_t value);
uint32_t ReadUInt32(MemoryStream& stream);
void WriteUInt16(MemoryStream& stream, uint16_t value);
uint16_t ReadUInt16(MemoryStream& stream);
void WriteByteValue(MemoryStream& stream, uint8_t value);
uint8_t ReadByteValue(MemoryStream& stream);
void WriteDouble(MemoryStream& stream, double value);
double ReadDouble(MemoryStream& stream);

// Counted UTF-8 string: a signed 32-bit byte count, then the bytes. A count of
// zero or below is the empty string with nothing after it.
void WriteUTF8String(MemoryStream& stream, std::string_view utf8);
std::string ReadUTF8String(MemoryStream& stream);

// Copies a fixed record whole; a payload shorter than the record fails the read.
template <typename Record>
void WriteRecord(MemoryStream& stream, const Record& record) {
    stream.Write(&record, sizeof(Record));
}
template <typename Record>
Record ReadRecord(MemoryStream& stream) {
    Record record{};
    stream.Read(&record, sizeof(Record));
    return record;
}

// Image block types; any other value means a bitmap file (BMP) image.
enum ImageBlockType : int32_t { ibtBitmap = 0, ibtJpeg = 1, ibtPng = 2 };

struct ImageBlock {
    int32_t type = ibtBitmap;
    std::vector<uint8_t> encoded;
};

void WriteImageBlock(MemoryStream& stream, const ImageBlock& block);
ImageBlock ReadImageBlock(MemoryStream& stream);

// A font as it travels: face, points, character set, 0x00BBGGRR colour (or a
// system colour constant), height in pixels (negative: character height),
// pitch and four style flags.
struct FontBlock {
    std::string faceName;
    int32_t size = 0;
    int32_t charset = 1;
    int32_t color = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const FontBlock&) const = default;
};

void WriteFontBlock(MemoryStream& stream, const FontBlock& font);
FontBlock ReadFontBlock(MemoryStream& stream);

} // namespace kovira
