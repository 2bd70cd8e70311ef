/*
 * Parses INI text into an ordered list of sections, each an ordered list of key and value pairs,
 * and answers lookups by scanning those lists front to back. Load reads a file and hands its text
 * to Parse; ReadInteger builds on ReadString, which builds on Find.
 */
#include "ProfileIni.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace kovira {

namespace {

// Launch files are a few lines; anything bigger is not one.
constexpr std::streamsize kMaxFileSize = 1024 * 1024;

// Text that is all whitespace gives an empty string.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Only a matching pair is removed: "abc" loses its quotes, while "abc' or a lone " stays as
// written.
std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

// A file that cannot be opened gives an empty profile, so every read returns its fallback;
// anything past the first 1 MiB is not read.
ProfileIni ProfileIni::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(static_cast<size_t>(kMaxFileSize), '\0');
    in.read(text.data(), kMaxFileSize);
    text.resize(static_cast<size_t>(in.gcount()));
    return Parse(text);
}

ProfileIni ProfileIni::Parse(const std::string& text) {
    ProfileIni ini;
    std::istringstream lines(text);
    std::string line;
    Section* current = nullptr;
    while (std::getline(lines, line)) {
        const std::string trimmed = Trim(line);
        // Only a semicolon starts a comment line.
        if (trimmed.empty() || trimmed[0] == ';') continue;
        if (trimmed.front() == '[') {
            const size_t close = trimmed.find(']');
            // "[ main ]" gives the name main; with no closing bracket the rest of the line is the
            // name.
            const std::string name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            ini.sections_.push_back({name, {}});
            // current is taken anew after every push_back, since a push may move earlier sections
            // and leave an older pointer stale.
            current = &ini.sections_.back();
            continue;
        }
        const size_t equals = trimmed.find('=');
        // Keys before the first section, and lines without '=', are dropped.
        if (!current || equals == std::string::npos) continue;
        current->values.emplace_back(Trim(trimmed.substr(0, equals)), Unquote(Trim(trimmed.substr(equals + 1))));
    }
    return ini;
}

const ProfileIni::Section* ProfileIni::Find(const std::string& section) const {
    for (const auto& candidate : sections_)
        if (SameName(candidate.name, section)) return &candidate;
    return nullptr;
}

std::string ProfileIni::ReadString(const std::string& section, const std::string& key,
                                   const std::string& fallback) const {
    if (const Section* found = Find(section))
        for (const auto& [name, value] : found->values)
            if (SameName(name, key)) return value;
    return fallback;
}

int32_t ProfileIni::ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const {
    const std::string text = ReadString(section, key, "");
    if (text.empty()) return fallback;
    // A bare "0x" is read as decimal and fails at the x, giving the fallback.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
    // Hex reaches up to UINT32_MAX, so 0xFFFFFFFF comes back as -1; decimal beyond int32, a
    // leading '+', or trailing text such as "12 px" all give the fallback.
    if (error != std::errc() || stop != end || value < INT32_MIN || value > (hex ? UINT32_MAX : INT32_MAX))
        return fallback;
    return static_cast<int32_t>(value);
}

} // namespace kovira
