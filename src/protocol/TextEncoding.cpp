/*
 * Converts text between UTF-8, UTF-16 and the Windows-1252 code page. Every UTF-8 input is read
 * through DecodeUtf8, which turns each malformed byte into U+FFFD and moves on by one byte. Every
 * conversion that builds UTF-8 writes through AppendUtf8, so these outputs are always well-formed.
 * Windows-1252 bytes outside 0x80..0x9F map to the code point of the same value. kHighControls
 * covers 0x80..0x9F in both directions: by index when decoding, and by linear search when
 * encoding.
 */
#include "TextEncoding.h"

#include <array>
#include <cstdint>

namespace kovira {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points of Windows-1252 bytes 0x80..0x9F. The five bytes the code page
// leaves undefined map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one code point at pos and advances pos; invalid input yields
// U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
    // The caller must ensure pos < s.size(); every loop in this file checks that before calling.
    const auto lead = static_cast<uint8_t>(s[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length;
    char32_t cp;
    // Leads 0xC0 and 0xC1 fall through to the replacement because they could only start overlong
    // forms of code points below 0x80; 0xF5 and above could only start values beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + length > s.size()) {
        ++pos;
        return kReplacement;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto cont = static_cast<uint8_t>(s[pos + i]);
        // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh;
        // "C3 41" yields U+FFFD and then 'A'.
        if ((cont & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        // For example, E2 82 AC: the lead gives 2, then (2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C =
        // 0x20AC.
        cp = (cp << 6) | (cont & 0x3F);
    }
    // Two-byte overlong forms are already excluded by the lead range. Lead F4 can still give
    // values above 0x10FFFF, and UTF-16 surrogate values are not code points, so both are
    // rejected.
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return cp;
}

// cp must not exceed 0x10FFFF; the callers pass only decoded values, table values or U+FFFD.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char EncodeWindows1252(char32_t cp) {
    // ASCII and 0xA0..0xFF keep their own value as the byte.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
    // Anything unmappable becomes '?', including U+FFFD produced by invalid input and any code
    // point in 0x80..0x9F that the table does not hold.
    return '?';
}

} // namespace

std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) out += EncodeWindows1252(DecodeUtf8(utf8, pos));
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b);
    }
    return out;
}

std::string_view Utf8Prefix(std::string_view utf8, size_t maxBytes) {
    // Text that fits is returned unchanged, as a view of the caller's buffer; the caller must keep
    // that buffer alive.
    if (utf8.size() <= maxBytes) return utf8;
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character that
    // does not fit.
    while (end > 0 && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) --end;
    return utf8.substr(0, end);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, pos);
        // Code points above the BMP become a surrogate pair; for example, 0x1F600 gives 0xF600,
        // which splits into 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate combines only when a low surrogate follows it; the index then skips the
        // low half.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Valid input comes out byte for byte. Each invalid byte grows into the three bytes of U+FFFD,
    // so the output can be up to three times the input length.
    for (size_t pos = 0; pos < bytes.size();) AppendUtf8(out, DecodeUtf8(bytes, pos));
    return out;
}

} // namespace kovira
