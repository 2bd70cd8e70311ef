#pragma once

// Colours as text in the settings file. Colour values are 32-bit numbers in
// the 0x00BBGGRR order the boards use; values with a high byte are kept as
// they are (they name colours that are resolved when drawing).

#include <QString>
#include <cstdint>
#include <optional>

namespace kovira {

// A colour name ("red", "#ff8000", "#f80") or a number (decimal, or hex after
// "$" or "0x", already in 0x00BBGGRR order). Nothing when it is neither.
std::optional<int32_t> ColorFromText(const QString& text);

// "#rrggbb" for plain colours, the decimal number for anything else; reads
// back with ColorFromText to the same value.
QString ColorToText(int32_t color);

} // namespace kovira
