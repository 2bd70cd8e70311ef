#pragma once

// A small profile-style INI reader: "[section]" lines, "key = value" lines,
// whole-line comments starting with ';' or '#'. Values are taken as they
// stand (trimmed), commas included. Errors name the line.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kovira::server {

class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct IniEntry {
    std::string key;
    std::string value;
    int line = 0;
};

struct IniSection {
    std::string name; // as written between the brackets, trimmed
    int line = 0;
    std::vector<IniEntry> entries;
};

struct IniFile {
    std::vector<IniSection> sections;
};

IniFile ParseIni(std::string_view text);
// Reads and parses a file; throws IniError when it cannot be read.
IniFile LoadIniFile(const std::string& path);

} // namespace kovira::server
