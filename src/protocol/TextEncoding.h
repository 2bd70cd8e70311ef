#pragma once

// Conversions between the encodings that appear on the wire: UTF-8 (our
// internal form), Windows-1252 (the short-string fields not marked UTF-8)
// and UTF-16LE (chat texts).

#include <cstddef>
#include <string>
#include <string_view>

namespace kovira {

// Unmappable characters become '?', as the platform's own conversion does.
std::string Utf8ToWindows1252(std::string_view utf8);
std::string Windows1252ToUtf8(std::string_view bytes);

// The longest prefix of at most maxBytes bytes that ends on a character boundary.
std::string_view Utf8Prefix(std::string_view utf8, size_t maxBytes);

// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Replaces invalid sequences by U+FFFD so the result is always valid UTF-8.
std::string SanitizeUtf8(std::string_view bytes);

} // namespace kovira
