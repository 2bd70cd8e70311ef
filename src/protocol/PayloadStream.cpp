/*
 * Encodes and decodes the payload value types on top of MemoryStream. Fixed-size scalars are
 * copied byte for byte, while strings and image blocks carry a signed 32-bit length before their
 * bytes. Font blocks combine a string, five 32-bit values and four flag bytes. Every reader throws
 * StreamReadError when the stream runs short, so the caller never receives a partly filled value
 * from a truncated payload.
 */
#include "PayloadStream.h"

#include <bit>
#include <cstring>

namespace kovira {

// Scalars are copied in host byte order, which matches the little-endian wire format only on a
// little-endian machine, so the build refuses any other.
static_assert(std::endian::native == std::endian::little,
              "payloads are little-endian and copied as they are in memory");

namespace {

template <typename T>
void WriteScalar(MemoryStream& stream, T value) {
    stream.Write(&value, sizeof value);
}

template <typename T>
T ReadScalar(MemoryStream& stream) {
    // Zero-initialized only so the variable is defined; a short read throws before the value is
    // returned.
    T value{};
    stream.Read(&value, sizeof value);
    return value;
}

} // namespace

void WriteInt32(MemoryStream& stream, int32_t value) { WriteScalar(stream, value); }
int32_t ReadInt32(MemoryStream& stream) { return ReadScalar<int32_t>(stream); }
void WriteUInt32(MemoryStream& stream, uint32_t value) { WriteScalar(stream, value); }
uint32_t ReadUInt32(MemoryStream& stream) { return ReadScalar<uint32_t>(stream); }
void WriteUInt16(MemoryStream& stream, uint16_t value) { WriteScalar(stream, value); }
uint16_t ReadUInt16(MemoryStream& stream) { return ReadScalar<uint16_t>(stream); }
void WriteByteValue(MemoryStream& stream, uint8_t value) { WriteScalar(stream, value); }
uint8_t ReadByteValue(MemoryStream& stream) { return ReadScalar<uint8_t>(stream); }
void WriteDouble(MemoryStream& stream, double value) { WriteScalar(stream, value); }
double ReadDouble(MemoryStream& stream) { return ReadScalar<double>(stream); }

void WriteUTF8String(MemoryStream& stream, std::string_view utf8) {
    // Checked before anything is written, so an oversized string leaves the stream untouched.
    if (utf8.size() > INT32_MAX) throw std::length_error("string too long for a counted string");
    WriteInt32(stream, static_cast<int32_t>(utf8.size()));
    stream.Write(utf8.data(), utf8.size());
}

std::string ReadUTF8String(MemoryStream& stream) {
    const int32_t count = ReadInt32(stream);
    // Only the four count bytes are consumed here: a count of -5 or 0 yields "" and the next field
    // starts right after.
    if (count <= 0) return {};
    // Checked before allocating: the count comes from the peer.
    if (static_cast<size_t>(count) > stream.Remaining())
        throw StreamReadError("counted string longer than its payload");
    std::string text(static_cast<size_t>(count), '\0');
    stream.Read(text.data(), text.size());
    return text;
}

void WriteImageBlock(MemoryStream& stream, const ImageBlock& block) {
    if (block.encoded.size() > INT32_MAX) throw std::length_error("image too large for an image block");
    WriteInt32(stream, block.type);
    WriteInt32(stream, static_cast<int32_t>(block.encoded.size()));
    stream.Write(block.encoded.data(), block.encoded.size());
}

ImageBlock ReadImageBlock(MemoryStream& stream) {
    ImageBlock block;
    block.type = ReadInt32(stream);
    const int32_t length = ReadInt32(stream);
    // A zero or negative length returns the type with no encoded bytes, having consumed eight
    // bytes in all.
    if (length <= 0) return block;
    if (static_cast<size_t>(length) > stream.Remaining())
        throw StreamReadError("image block longer than its payload");
    block.encoded.resize(static_cast<size_t>(length));
    stream.Read(block.encoded.data(), block.encoded.size());
    return block;
}

void WriteFontBlock(MemoryStream& stream, const FontBlock& font) {
    WriteUTF8String(stream, font.faceName);
    WriteInt32(stream, font.size);
    WriteInt32(stream, font.charset);
    WriteInt32(stream, font.color);
    WriteInt32(stream, font.height);
    WriteInt32(stream, font.pitch);
    // Each flag takes a whole byte holding 0 or 1.
    WriteByteValue(stream, font.bold ? 1 : 0);
    WriteByteValue(stream, font.italic ? 1 : 0);
    WriteByteValue(stream, font.underline ? 1 : 0);
    WriteByteValue(stream, font.strikeOut ? 1 : 0);
}

FontBlock ReadFontBlock(MemoryStream& stream) {
    FontBlock font;
    font.faceName = ReadUTF8String(stream);
    font.size = ReadInt32(stream);
    font.charset = ReadInt32(stream);
    font.color = ReadInt32(stream);
    font.height = ReadInt32(stream);
    font.pitch = ReadInt32(stream);
    // Any non-zero byte reads as true, so a read followed by a write turns, say, 2 into 1.
    font.bold = ReadByteValue(stream) != 0;
    font.italic = ReadByteValue(stream) != 0;
    font.underline = ReadByteValue(stream) != 0;
    font.strikeOut = ReadByteValue(stream) != 0;
    return font;
}

} // namespace kovira
