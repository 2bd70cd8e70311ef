#pragma once

// Fixed-capacity string fields of the wire records: one length byte, then N
// character bytes of which the first `length` count. The encoding is part of
// the type, so a record's declaration says how each field is read.

#include "TextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kovira {

template <size_t N>
struct ShortStringBytes {
    static_assert(N >= 1 && N <= 255, "a short string holds at most 255 bytes");
    uint8_t length;
    char chars[N];

    // A length byte above the capacity (only a faulty peer sends one) counts as N.
    size_t Length() const { return std::min<size_t>(length, N); }
    std::string_view Bytes() const { return {chars, Length()}; }

    // Stores at most N bytes; the unused tail is zeroed so nothing stale goes out.
    void SetBytes(std::string_view bytes) {
        const size_t count = std::min(bytes.size(), N);
        length = static_cast<uint8_t>(count);
        std::memcpy(chars, bytes.data(), count);
        std::memset(chars + count, 0, N - count);
    }
    void Clear() { SetBytes({}); }
};

// Text in the Windows-1252 code page; readers and writers speak UTF-8.
template <size_t N>
struct AnsiStr : ShortStringBytes<N> {
    std::string Text() const { return Windows1252ToUtf8(this->Bytes()); }
    void SetText(std::string_view utf8) { this->SetBytes(Utf8ToWindows1252(utf8)); }
};

// UTF-8 text; a long text is cut on a character boundary.
template <size_t N>
struct Utf8Str : ShortStringBytes<N> {
    std::string Text() const { return SanitizeUtf8(this->Bytes()); }
    void SetText(std::string_view utf8) { this->SetBytes(Utf8Prefix(utf8, N)); }
};

} // namespace kovira
