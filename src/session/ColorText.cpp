/*
 * Parses colour text into an int32 whose lowest byte is red (0x00BBGGRR) and formats such values
 * back. "#RGB" and "#RRGGBB" are read in web order and swapped, and names are swapped the same
 * way. Hex after "$" or "0x" and decimal text are taken as the stored value unchanged.
 */
#include "ColorText.h"

#include <array>
#include <limits>
#include <utility>

namespace kovira {
namespace {

// Example: 0xFF8000 gives r 0xFF, g 0x80, b 0, stored as 0x0080FF.
constexpr int32_t FromRgb(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return static_cast<int32_t>(r | (g << 8) | (b << 16));
}

// The basic colour names every toolkit knows, as 0xRRGGBB.
constexpr std::array<std::pair<const char*, uint32_t>, 19> NamedColors{{
    {"black", 0x000000},  {"maroon", 0x800000}, {"green", 0x008000},   {"olive", 0x808000},
    {"navy", 0x000080},   {"purple", 0x800080}, {"teal", 0x008080},    {"gray", 0x808080},
    {"grey", 0x808080},   {"silver", 0xC0C0C0}, {"red", 0xFF0000},     {"lime", 0x00FF00},
    {"yellow", 0xFFFF00}, {"blue", 0x0000FF},   {"fuchsia", 0xFF00FF}, {"magenta", 0xFF00FF},
    {"aqua", 0x00FFFF},   {"cyan", 0x00FFFF},   {"white", 0xFFFFFF},
}};

std::optional<int32_t> FromHexDigits(const QString& digits) {
    // More than eight digits cannot fit 32 bits and are rejected before parsing.
    if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
    bool ok = false;
    const uint32_t value = digits.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<int32_t> FromHashNotation(const QString& digits) {
    if (digits.size() != 3 && digits.size() != 6) return std::nullopt;
    QString full = digits;
    // Three digits are doubled, so "F80" reads as "FF8800".
    if (digits.size() == 3)
        full = QString{digits[0]} + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
    const auto rgb = FromHexDigits(full);
    if (!rgb) return std::nullopt;
    return FromRgb(static_cast<uint32_t>(*rgb));
}

std::optional<int32_t> FromDecimal(const QString& text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // Accepts INT32_MIN through UINT32_MAX; values above INT32_MAX wrap, so "4294967295" yields
    // -1.
    if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

} // namespace

std::optional<int32_t> ColorFromText(const QString& text) {
    const QString t = text.trimmed();
    // A "#" of the wrong length fails outright instead of falling through to names or decimal.
    if (t.startsWith('#')) return FromHashNotation(t.mid(1));
    if (t.startsWith('$')) return FromHexDigits(t.mid(1));
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) return FromHexDigits(t.mid(2));
    for (const auto& [name, rgb] : NamedColors)
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return FromRgb(rgb);
    return FromDecimal(t);
}

QString ColorToText(int32_t color) {
    const auto value = static_cast<uint32_t>(color);
    // A non-zero top byte cannot be written as #RRGGBB, so the value goes out as signed decimal,
    // such as -1 as "-1", which ColorFromText reads back.
    if ((value & 0xFF000000u) != 0) return QString::number(color);
    // Round trip: stored 0x0000FF yields "#ff0000" in lower case, which parses back to 0x0000FF.
    const uint32_t r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF;
    return QStringLiteral("#%1").arg((r << 16) | (g << 8) | b, 6, 16, QLatin1Char('0'));
}

} // namespace kovira
