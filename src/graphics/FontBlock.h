#pragma once

// Fonts and colours as payloads carry them, converted to and from Qt's.

#include "protocol/PayloadStream.h"

#include <QColor>
#include <QFont>

namespace kovira::graphics {

// Heights on the wire are pixels of a 96-dpi screen.
constexpr int kWireDpi = 96;
constexpr int32_t kDefaultCharset = 1;

// 0x00BBGGRR, or a system colour constant (high byte 0xFF or 0x80 and an
// index in the low byte), which becomes the classic desktop colour.
QColor ColorFromWire(int32_t value);
int32_t ColorToWire(const QColor& color);

FontBlock ToFontBlock(const QFont& font, const QColor& color, int32_t charset = kDefaultCharset);
// Size first, then the height, which prevails; every style is set from its flag.
void ApplyFontBlock(const FontBlock& block, QFont& font, QColor& color);

void WriteFont(MemoryStream& stream, const QFont& font, const QColor& color);
void ReadFont(MemoryStream& stream, QFont& font, QColor& color);

} // namespace kovira::graphics
