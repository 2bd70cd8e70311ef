/*
 * ParseParamStr trims and normalises the start parameter, then picks its kind by prefix or
 * extension. Join links are split by SplitDelimitedText and mapped by SetInputParams, and launch
 * files are read by ParseSessionFile. Stream links become http addresses, and everything else
 * comes back as a recording path. Both fillers first reset StartInputs to its defaults, so any
 * field a link or file lacks keeps its default.
 */
#include "StartupParameters.h"

#include "ProfileIni.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace kovira {

namespace {

// Bytes of value 0 to 32, control bytes included, count as blank.
std::string Trim(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// "scheme:rest" becomes "scheme://rest" with the rest's backslashes turned
// into slashes and its slashes at both ends removed.
std::string Normalise(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return text;
    const std::string scheme = text.substr(0, colon + 1);
    std::string rest = text.substr(colon + 1);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    const size_t first = rest.find_first_not_of('/');
    rest = first == std::string::npos ? std::string() : rest.substr(first, rest.find_last_not_of('/') - first + 1);
    return scheme + "//" + rest;
}

bool IsBlank(char c) { return c > 0 && static_cast<unsigned char>(c) <= ' '; }

} // namespace

std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must follow the percent sign, so "%4" or "%zz" are copied as they are.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

int32_t FieldToInt(const std::string& text) {
    const std::string trimmed = Trim(text);
    int32_t value = 0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // A leading plus is skipped because from_chars rejects it; "+" alone leaves nothing and gives
    // 0.
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole trimmed text must parse and fit in 32 bits: "42x" and "3000000000" both give 0.
    return error == std::errc() && stop == end && begin != end ? value : 0;
}

std::vector<std::string> SplitDelimitedText(const std::string& text, char delimiter) {
    std::vector<std::string> fields;
    size_t p = 0;
    const size_t n = text.size();
    while (p < n && IsBlank(text[p])) ++p;
    while (p < n) {
        std::string field;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                // Inside quotes a doubled quote is a literal quote and a single one closes the
                // field; text after the closing quote, up to a blank or delimiter, becomes a new
                // field.
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += text[p++];
            }
        } else {
            const size_t start = p;
            while (p < n && !IsBlank(text[p]) && text[p] != delimiter && text[p] != '\0') ++p;
            field = text.substr(start, p - start);
        }
        fields.push_back(field);
        while (p < n && IsBlank(text[p])) ++p;
        // Blanks around the delimiter are dropped, and consecutive delimiters give empty fields:
        // ",," yields three.
        if (p < n && text[p] == delimiter) {
            if (p + 1 == n) fields.emplace_back(); // a trailing delimiter ends with an empty field
            do ++p;
            while (p < n && IsBlank(text[p]));
        }
    }
    return fields;
}

void SetInputParams(const std::string& pureParam, StartInputs& inputs) {
    inputs = StartInputs{};
    const auto fields = SplitDelimitedText(pureParam);
    // Fields are trimmed. A missing field keeps its default, but a numeric field that is present
    // and not a number becomes 0, so "srv,x" gives port 0 and leaves Port2 at 3301.
    auto field = [&](size_t i) { return i < fields.size() ? std::optional<std::string>(Trim(fields[i])) : std::nullopt; };
    if (auto f = field(0)) inputs.inputServer = *f;
    if (auto f = field(1)) inputs.inputPort = FieldToInt(*f);
    if (auto f = field(2)) inputs.inputUsername = *f;
    if (auto f = field(3)) inputs.inputPassword = *f;
    if (auto f = field(4)) inputs.inputRoomID = FieldToInt(*f);
    if (auto f = field(5)) inputs.inputToken = *f;
    if (auto f = field(6)) inputs.inputPort2 = FieldToInt(*f);
    if (auto f = field(7)) inputs.inputPort3 = FieldToInt(*f);
}

void ParseSessionFile(const std::string& path, StartInputs& inputs) {
    inputs = StartInputs{};
    const ProfileIni ini = ProfileIni::Load(path);
    const std::string section = "SessionLaunchFile";
    inputs.inputServer = ini.ReadString(section, "Server", "");
    inputs.inputPort = ini.ReadInteger(section, "Port", 9910);
    inputs.inputUsername = ini.ReadString(section, "Username", "");
    inputs.inputPassword = ini.ReadString(section, "Password", "");
    inputs.inputRoomID = ini.ReadInteger(section, "RoomId", 0);
    inputs.inputToken = ini.ReadString(section, "Token", "");
    inputs.inputPort2 = ini.ReadInteger(section, "Port2", 3301);
    inputs.inputPort3 = ini.ReadInteger(section, "Port3", 443);
}

int32_t ParseParamStr(const std::string& param, std::string& pureParam, StartInputs& inputs) {
    std::string text = Trim(param);
    // Each slash in front of a # is dropped, so "a/#b" becomes "a#b", before the emptiness test
    // and the rest of the parsing.
    ReplaceAll(text, "/#", "#");
    if (text.empty()) {
        pureParam.clear();
        return soNone;
    }
    text = Normalise(text);
    const std::string upper = Upper(text);
    // Prefixes are matched on an upper-case copy, but pureParam is cut from the original text, so
    // the link's fields keep their case.
    if (upper.starts_with("KOV8JOIN://")) {
        pureParam = text.substr(11);
        SetInputParams(pureParam, inputs);
        return soJoinLink;
    }
    if (upper.starts_with("KOV8URL://")) {
        pureParam = "http://" + text.substr(10);
        return soStreamLink;
    }
    // Desktops may hand over a file as a file: address; it names a local path.
    if (upper.starts_with("FILE://")) text = "/" + text.substr(7);
    pureParam = text;
    // The dot counts only when it comes after the last slash or backslash, so "/a.b/file" has no
    // extension and is a recording.
    const size_t dot = text.find_last_of('.');
    const size_t slash = text.find_last_of("/\\");
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : Upper(text.substr(dot));
    // Any extension other than .KOVIRA8, in any case, or none at all, means a recording.
    if (extension != ".KOVIRA8") return soRecording;
    ParseSessionFile(pureParam, inputs);
    return soLaunchFile;
}

} // namespace kovira
