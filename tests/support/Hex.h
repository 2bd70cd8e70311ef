#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovira::test {

// "4B 00 'Hi' ..." style golden bytes: hex pairs, and quoted ASCII for text.
std::vector<uint8_t> Hex(std::string_view text);
// n copies of one byte.
std::vector<uint8_t> Fill(size_t count, uint8_t value = 0);
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);
std::string ToHex(const std::vector<uint8_t>& bytes);

template <typename Record>
std::vector<uint8_t> BytesOf(const Record& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return {p, p + sizeof(Record)};
}

} // namespace kovira::test
