/*
 * Converts a PaintObjectRecord to and from its stream form, field by field, in one fixed order
 * shared by both directions. Points follow the fixed fields only for stroke kinds, and an optional
 * picture ends the record behind a flag byte.
 */
#include "PaintObjectRecord.h"

#include "WireFlag.h"

namespace kovira::whiteboard {

namespace {

std::vector<WirePoint> ReadPoints(MemoryStream& stream) {
    const int32_t count = ReadInt32(stream);
    // A count of zero or less gives a list that is present but empty.
    if (count <= 0) return {};
    // Checked before allocating: the count comes from the peer.
    if (static_cast<size_t>(count) > stream.Remaining() / 8)
        throw StreamReadError("point count longer than its payload");
    // Each point is two 4-byte integers, so 80 remaining bytes allow at most 10 points.
    std::vector<WirePoint> points(static_cast<size_t>(count));
    for (WirePoint& point : points) {
        point.x = ReadInt32(stream);
        point.y = ReadInt32(stream);
    }
    return points;
}

} // namespace

void WritePaintObjectRecord(MemoryStream& stream, const PaintObjectRecord& record) {
    // The ID travels as an unsigned integer and is cast back on reading.
    WriteUInt32(stream, static_cast<uint32_t>(record.objectID));
    WriteUInt32(stream, record.userID);
    WriteInt32(stream, record.typ);
    WriteInt32(stream, record.x);
    WriteInt32(stream, record.y);
    WriteInt32(stream, record.x2);
    WriteInt32(stream, record.y2);
    WriteFlag(stream, record.transparent);
    WriteInt32(stream, record.penWidth);
    WriteUTF8String(stream, record.text);
    WriteFontBlock(stream, record.font);
    WriteInt32(stream, record.rndRect);
    WriteFlag(stream, record.frameImg);
    WriteInt32(stream, record.penColor);
    WriteInt32(stream, record.backColor);
    WriteInt32(stream, record.quadrant);
    WriteFlag(stream, record.multiLine);
    // A stroke without handPoints is written with count 0, so the reader gets an empty list, not
    // an absent one.
    if (CarriesPoints(record.typ)) {
        const std::vector<WirePoint> none;
        const std::vector<WirePoint>& points = record.handPoints ? *record.handPoints : none;
        WriteInt32(stream, static_cast<int32_t>(points.size()));
        for (const WirePoint& point : points) {
            WriteInt32(stream, point.x);
            WriteInt32(stream, point.y);
        }
    }
    WriteFlag(stream, record.picture.has_value());
    if (record.picture) WriteImageBlock(stream, *record.picture);
}

PaintObjectRecord ReadPaintObjectRecord(MemoryStream& stream) {
    PaintObjectRecord record;
    record.objectID = static_cast<int32_t>(ReadUInt32(stream));
    record.userID = ReadUInt32(stream);
    // Only the low byte is kept: 0x107 reads as 7, which is ptFreeHand.
    record.typ = static_cast<uint8_t>(ReadInt32(stream) & 0xFF);
    record.x = ReadInt32(stream);
    record.y = ReadInt32(stream);
    record.x2 = ReadInt32(stream);
    record.y2 = ReadInt32(stream);
    record.transparent = ReadFlag(stream);
    record.penWidth = ReadInt32(stream);
    record.text = ReadUTF8String(stream);
    record.font = ReadFontBlock(stream);
    record.rndRect = ReadInt32(stream);
    record.frameImg = ReadFlag(stream);
    record.penColor = ReadInt32(stream);
    record.backColor = ReadInt32(stream);
    record.quadrant = ReadInt32(stream);
    record.multiLine = ReadFlag(stream);
    // Whether points follow depends on the type just read, which matches the writer's test.
    if (CarriesPoints(record.typ)) record.handPoints = ReadPoints(stream);
    if (ReadFlag(stream)) record.picture = ReadImageBlock(stream);
    return record;
}

} // namespace kovira::whiteboard
