/*
 * Builds byte buffers for golden-data tests and prints them back as spaced hex. Hex scans the text
 * from left to right: whitespace and '|' are skipped, a quoted run is copied byte for byte, and
 * anything else is read as one two-character hex pair.
 */
#include "Hex.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace kovira::test {

std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c)) || c == '|') {
            ++i;
        } else if (c == '\'') {
            const size_t end = text.find('\'', i + 1);
            if (end == std::string_view::npos) throw std::invalid_argument("unterminated text in hex");
            for (size_t j = i + 1; j < end; ++j) out.push_back(static_cast<uint8_t>(text[j]));
            i = end + 1;
        } else {
            // A single digit left at the end has no partner, so "4B 0" throws instead of reading
            // past the text.
            if (i + 1 >= text.size()) throw std::invalid_argument("odd hex digit count");
            out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

std::vector<uint8_t> Fill(size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); }

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Two hex digits, a space and the terminating zero fill exactly four chars.
    char buffer[4];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        out += buffer;
    }
    return out;
}

} // namespace kovira::test
