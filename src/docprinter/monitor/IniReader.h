#pragma once

// Reads the [General] section of an INI file the way Qt's QSettings writes
// it: quoted values, backslash escapes (\n, \t, \", \\, \xHHHH, octal),
// ';' comments, "@@" for a leading '@'. Values that QSettings would read as
// a list (an unquoted ',') or as a typed variant ("@Variant(...)") are left
// out: they are not plain strings.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kovira::docprinter {

// Keys outside any section count as [General], as they do for QSettings.
std::map<std::string, std::string> ParseIniGeneralSection(std::string_view text);

// The file's [General] values; nothing when it is not a readable regular file
// of at most maxBytes.
std::optional<std::map<std::string, std::string>> ReadIniGeneralSection(const std::string& path,
                                                                         size_t maxBytes = 1 << 20);

} // namespace kovira::docprinter
