/*
 * Parses INI text line by line into sections kept in file order, each holding its entries with
 * their line numbers. Repeated sections and keys are kept as separate items, not merged.
 * LoadIniFile reads a whole file and hands it to ParseIni.
 */
#include "IniFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kovira::server {

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

[[noreturn]] void Fail(int line, const std::string& what) {
    throw IniError("line " + std::to_string(line) + ": " + what);
}

} // namespace

IniFile ParseIni(std::string_view text) {
    IniFile file;
    int lineNumber = 0;
    size_t position = 0;
    // The <= lets the text after the last newline be parsed. For "[s]\n" (size 4), the second pass
    // reads an empty line at 4 and position becomes 5.
    while (position <= text.size()) {
        // A missing newline makes find return npos, clipped here to the end of the text.
        const size_t end = std::min(text.find('\n', position), text.size());
        const std::string_view line = Trim(text.substr(position, end - position));
        position = end + 1;
        ++lineNumber;
        // Lines are trimmed first, so indented comments count, but a ';' after a value stays in
        // the value.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') Fail(lineNumber, "a section name must end with ']'");
            // "[]" gives a section with an empty name.
            file.sections.push_back({std::string(Trim(line.substr(1, line.size() - 2))), lineNumber, {}});
            continue;
        }
        // Splits at the first '=', so later '=' signs stay in the value.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) Fail(lineNumber, "expected 'key = value'");
        if (file.sections.empty()) Fail(lineNumber, "a key before the first section");
        const std::string_view key = Trim(line.substr(0, equals));
        if (key.empty()) Fail(lineNumber, "a value without a key");
        file.sections.back().entries.push_back({std::string(key), std::string(Trim(line.substr(equals + 1))), lineNumber});
    }
    return file;
}

IniFile LoadIniFile(const std::string& path) {
    // Binary mode keeps '\r' bytes, which Trim then removes from each line.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IniError("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return ParseIni(content.str());
}

} // namespace kovira::server
