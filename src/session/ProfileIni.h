#pragma once

// INI files read the way the Windows profile functions read them, for files
// that other programs write: section and key names compare without regard
// to case, values are trimmed and lose one pair of enclosing quotes, and
// nothing else is interpreted (no lists, no escapes). The first occurrence
// of a section or key wins.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kovira {

class ProfileIni {
public:
    static ProfileIni Load(const std::string& path);
    static ProfileIni Parse(const std::string& text);

    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Decimal or "0x" hexadecimal; anything else gives the fallback.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    const Section* Find(const std::string& section) const;
    std::vector<Section> sections_;
};

} // namespace kovira
