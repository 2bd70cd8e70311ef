#include "FontBlock.h"

#include "protocol/TextEncoding.h"

#include <cmath>
#include <cstdlib>

namespace kovira::graphics {

namespace {

// The classic desktop colours of the system colour indexes that fonts use.
QColor SystemColor(int index) {
    switch (index) {
    case 5: return QColor(255, 255, 255);  // window
    case 13: return QColor(0, 120, 215);   // highlight
    case 14: return QColor(255, 255, 255); // highlight text
    case 15: return QColor(240, 240, 240); // button face
    case 16: return QColor(160, 160, 160); // button shadow
    case 17: return QColor(109, 109, 109); // grey text
    case 24: return QColor(255, 255, 225); // info background
    default: return QColor(0, 0, 0);       // window text, button text, info text and the rest
    }
}

} // namespace

QColor ColorFromWire(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    const uint32_t high = bits >> 24;
    if (high == 0xFF || high == 0x80) return SystemColor(static_cast<int>(bits & 0xFF));
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

int32_t ColorToWire(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<int32_t>(static_cast<uint32_t>(rgb.red()) | static_cast<uint32_t>(rgb.green()) << 8 |
                                static_cast<uint32_t>(rgb.blue()) << 16);
}

FontBlock ToFontBlock(const QFont& font, const QColor& color, int32_t charset) {
    FontBlock block;
    block.faceName = font.family().toStdString();
    int pixels = font.pixelSize();
    if (pixels <= 0) pixels = static_cast<int>(std::lround(font.pointSizeF() * kWireDpi / 72.0));
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : pixels * 72.0 / kWireDpi;
    block.size = static_cast<int32_t>(std::lround(points));
    block.height = -pixels;
    block.charset = charset;
    block.color = ColorToWire(color);
    block.pitch = font.fixedPitch() ? 2 : 0;
    block.bold = font.bold();
    block.italic = font.italic();
    block.underline = font.underline();
    block.strikeOut = font.strikeOut();
    return block;
}

void ApplyFontBlock(const FontBlock& block, QFont& font, QColor& color) {
    font.setFamily(QString::fromStdString(SanitizeUtf8(block.faceName)));
    if (block.size > 0 && block.size <= 1000) font.setPointSize(block.size);
    // A negative height is the character height; a positive one the cell
    // height, which we take as the character height too.
    const int pixels = std::abs(block.height);
    if (pixels > 0 && pixels <= 1000) font.setPixelSize(pixels);
    font.setFixedPitch(block.pitch == 2);
    font.setBold(block.bold);
    font.setItalic(block.italic);
    font.setUnderline(block.underline);
    font.setStrikeOut(block.strikeOut);
    color = ColorFromWire(block.color);
}

void WriteFont(MemoryStream& stream, const QFont& font, const QColor& color) {
    WriteFontBlock(stream, ToFontBlock(font, color));
}

void ReadFont(MemoryStream& stream, QFont& font, QColor& color) {
    ApplyFontBlock(ReadFontBlock(stream), font, color);
}

} // namespace kovira::graphics
