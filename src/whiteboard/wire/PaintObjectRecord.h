#pragma once

// One paint object as it travels: every field of the object stream, in wire
// order, without anything that needs a screen. The drawing side converts it
// to and from TPaintObject.

#include "protocol/PayloadStream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kovira::whiteboard {

enum TPaintTyp : uint8_t {
    ptLine, ptRect, ptCirc, ptText, ptRoudRect, ptImg, ptBorder, ptFreeHand, ptHighLite, ptPointer,
    ptFillRect, ptFillCirc, ptNone, ptCoordinateSystem, ptTriangle, ptPentagone, ptHexagone, ptRhombus,
    ptParallelogram, ptTrapezium, ptCylinder, ptCone,
};

// Strokes are the only kinds whose stream carries points.
constexpr bool CarriesPoints(uint8_t typ) { return typ == ptFreeHand || typ == ptHighLite; }

struct WirePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const WirePoint&) const = default;
};

struct PaintObjectRecord {
    int32_t objectID = 0;
    uint32_t userID = 0;
    uint8_t typ = ptLine; // the low byte of the I32 on the wire
    int32_t x = 0, y = 0, x2 = 0, y2 = 0;
    bool transparent = true;
    int32_t penWidth = 1;
    std::string text = "Text"; // UTF-8
    FontBlock font;
    int32_t rndRect = 15;
    bool frameImg = false;
    int32_t penColor = 0;
    int32_t backColor = 0x00FFFFFF;
    int32_t quadrant = 0;
    bool multiLine = false;
    // Present only for strokes; absent means "keep the points you have".
    std::optional<std::vector<WirePoint>> handPoints;
    // Present when the stream carries a picture; absent means "keep yours".
    std::optional<ImageBlock> picture;
};

void WritePaintObjectRecord(MemoryStream& stream, const PaintObjectRecord& record);
// Throws StreamReadError when a field or a counted part runs past the end.
PaintObjectRecord ReadPaintObjectRecord(MemoryStream& stream);

} // namespace kovira::whiteboard
