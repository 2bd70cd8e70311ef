/*
 * Parses the [General] section of a QSettings-style INI text into a map from key to string.
 * ParseIniGeneralSection splits the text into lines, tracks the current section, and passes each
 * value through UnescapeValue, which handles quotes, backslash escapes and ';' comments. Each
 * value then goes through MakePlainString, which handles the '@' marker. A value refused by either
 * step removes its key instead of keeping an earlier value. ReadIniGeneralSection supplies the
 * text from a file, after checking that it is a regular file within the size limit.
 */
#include "docprinter/monitor/IniReader.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovira::docprinter {

namespace {

// Only space, tab and CR are stripped, so a CRLF line loses its CR here; input that is all blanks
// gives an empty view.
std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Encodes one code point below 0x10000 (callers mask to 16 bits) in one to three bytes: 0xE9 gives
// C3 A9 and 0x263A gives E2 98 BA.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD; // a lone UTF-16 half
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Valid only for characters IsHex accepts; octal digits take the '0'..'9' branch, and OR-ing with
// 0x20 folds 'A'..'F' to lower case.
uint32_t HexValue(char c) {
    return c <= '9' ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
}

// A numeric escape: \xHHHH (hex digits) or \NNN (octal), one UTF-16 unit.
void AppendNumericEscape(std::string_view text, size_t& i, bool hex, std::string& out) {
    uint32_t value = 0;
    const uint32_t base = hex ? 16 : 8;
    while (i < text.size() && (hex ? IsHex(text[i]) : (text[i] >= '0' && text[i] <= '7'))) {
        // Masking at each step keeps the low 16 bits of a long run: \x12345 gives 0x2345, and
        // octal \101 gives 65, 'A'.
        value = (value * base + HexValue(text[i])) & 0xFFFF;
        ++i;
    }
    AppendUtf8(out, value);
}

// One escape after a backslash at text[i - 1].
void AppendEscape(std::string_view text, size_t& i, std::string& out) {
    // A backslash at the very end of the value adds nothing.
    if (i >= text.size()) return;
    const char c = text[i++];
    switch (c) {
    case 'a': out += '\a'; return;
    case 'b': out += '\b'; return;
    case 'f': out += '\f'; return;
    case 'n': out += '\n'; return;
    case 'r': out += '\r'; return;
    case 't': out += '\t'; return;
    case 'v': out += '\v'; return;
    case '"': case '?': case '\'': case '\\': out += c; return;
    case 'x':
        // "\x" with no hex digit after it is dropped together with the x.
        if (i < text.size() && IsHex(text[i])) AppendNumericEscape(text, i, true, out);
        return;
    default:
        if (c >= '0' && c <= '7') {
            // Steps back so that the first octal digit is read as part of the number.
            --i;
            AppendNumericEscape(text, i, false, out);
        }
        return; // any other escaped character is dropped
    }
}

// Unescapes a value; nothing when it is a list.
std::optional<std::string> UnescapeValue(std::string_view text) {
    std::string out;
    // quoted flips on every '"', so text outside the quotes is kept too: a"b"c gives abc, and a
    // quote left open runs to the end.
    bool quoted = false;
    bool anyQuotes = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
            AppendEscape(text, i, out);
        } else if (c == '"') {
            quoted = !quoted;
            anyQuotes = true;
            ++i;
        } else if (c == ',' && !quoted) {
            // QSettings would read an unquoted comma as a list, so the whole value is refused.
            return std::nullopt;
        } else if (c == ';' && !quoted) {
            break; // a comment runs to the end of the line
        } else {
            out += c;
            ++i;
        }
    }
    // Unquoted values are trimmed again to drop the blanks before a ';' comment, so "abc ; note"
    // gives "abc"; a quoted value keeps its inner spaces.
    if (!anyQuotes) out = std::string(Trim(out));
    return out;
}

// QSettings marks typed values with a leading '@' and doubles a literal one.
bool MakePlainString(std::string& value) {
    // "@@x" becomes "@x"; "@Variant(...)" or a lone "@" returns false; an empty value passes.
    if (value.empty() || value[0] != '@') return true;
    if (value.size() > 1 && value[1] == '@') {
        value.erase(0, 1);
        return true;
    }
    return false;
}

} // namespace

std::map<std::string, std::string> ParseIniGeneralSection(std::string_view text) {
    std::map<std::string, std::string> values;
    // Starts true so that keys before any header count as [General]; any other header, compared
    // case-sensitively, stops collection until "[General]" appears again.
    bool inGeneral = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Whole lines that start with ';' or '#' are comments.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            inGeneral = line == "[General]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGeneral || equals == std::string_view::npos) continue;
        // Keys are only trimmed, never unescaped; a later line with the same key overwrites the
        // earlier value, or erases it when the later value is refused.
        const std::string key(Trim(line.substr(0, equals)));
        std::optional<std::string> value = UnescapeValue(Trim(line.substr(equals + 1)));
        if (value && MakePlainString(*value))
            values[key] = std::move(*value);
        else
            values.erase(key);
    }
    return values;
}

std::optional<std::map<std::string, std::string>> ReadIniGeneralSection(const std::string& path, size_t maxBytes) {
    // Only a regular file: a FIFO or a device in its place must not stall the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::string text;
    // A failed fstat, a file that is not regular, or one larger than maxBytes gives nothing; the
    // buffer is sized from st_size before reading.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= maxBytes;
    if (ok) text.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    // End of file or a read error stops the loop early, and only the bytes actually read are
    // parsed.
    while (ok && got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    text.resize(got);
    return ParseIniGeneralSection(text);
}

} // namespace kovira::docprinter
