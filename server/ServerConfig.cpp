/*
 * Turns a parsed INI file into a ServerConfig and rejects anything malformed, naming the line
 * where it can. ReadServerConfig walks the sections in file order and splits each name into a kind
 * and an argument. It hands [server], [room ID] and [user NAME] sections to their readers. Each
 * reader maps lower-cased keys to parsers through ReadEntries, which refuses unknown and repeated
 * keys. After all sections, CheckUnique refuses duplicate rooms or users and a file without rooms,
 * and only then are UIDs assigned from list position.
 */
#include "ServerConfig.h"

#include "PasswordHash.h"
#include "protocol/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <set>

namespace kovira::server {

namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw ConfigError("line " + std::to_string(line) + ": " + what);
}

// Passes each byte through unsigned char so bytes above 127 never reach std::tolower as negative
// values; keys and section kinds compare case-insensitively through this.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

int32_t ParseInt(const IniEntry& entry) {
    int32_t value = 0;
    const char* end = entry.value.data() + entry.value.size();
    // from_chars must consume the whole value, so "12 " or "12a" fail on stop != end, an empty
    // value fails as invalid, and a number beyond int32_t fails as out of range.
    const auto [stop, error] = std::from_chars(entry.value.data(), end, value);
    if (error != std::errc() || stop != end) Fail(entry.line, entry.key + " must be a whole number");
    return value;
}

// Case-insensitive, so "Yes" and "TRUE" count; any other text, an empty value included, reaches
// Fail, which never returns.
bool ParseBool(const IniEntry& entry) {
    const std::string value = Lower(entry.value);
    if (value == "1" || value == "true" || value == "yes") return true;
    if (value == "0" || value == "false" || value == "no") return false;
    Fail(entry.line, entry.key + " must be 1 or 0");
}

std::chrono::sys_days ParseDate(const IniEntry& entry) {
    int year = 0;
    unsigned month = 0, day = 0;
    const std::string& v = entry.value;
    // Only the exact ten-character shape with dashes at positions 4 and 7 is tried; otherwise date
    // stays value-initialised with month and day zero, which is not ok() and so fails.
    const bool shaped = v.size() == 10 && v[4] == '-' && v[7] == '-';
    // Parses exactly count characters starting at at into target and succeeds only when all of
    // them were consumed.
    auto digits = [&](size_t at, size_t count, auto& target) {
        const auto [stop, error] = std::from_chars(v.data() + at, v.data() + at + count, target);
        return error == std::errc() && stop == v.data() + at + count;
    };
    std::chrono::year_month_day date{};
    if (shaped && digits(0, 4, year) && digits(5, 2, month) && digits(8, 2, day))
        date = std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
    // ok() also rejects well-shaped but impossible days, such as a thirtieth of February.
    if (!date.ok()) Fail(entry.line, entry.key + " must be a date written YYYY-MM-DD");
    return std::chrono::sys_days{date};
}

// Text for a short-string field: it must fit and survive the ANSI code page.
std::string ParseAnsiText(const IniEntry& entry, size_t capacity) {
    // The round trip back to UTF-8 must reproduce the input, so a character the code page cannot
    // hold fails; the cap applies to the converted length, while the stored value stays UTF-8.
    const std::string ansi = Utf8ToWindows1252(entry.value);
    if (ansi.size() > capacity || Windows1252ToUtf8(ansi) != entry.value)
        Fail(entry.line, entry.key + " must be at most " + std::to_string(capacity) +
                             " characters of the Windows-1252 character set");
    return entry.value;
}

std::string ParseUtf8Text(const IniEntry& entry, size_t capacity) {
    // The cap counts UTF-8 bytes, so a 200-byte cap holds only 100 characters that each need two
    // bytes.
    if (entry.value.size() > capacity) Fail(entry.line, entry.key + " is longer than " + std::to_string(capacity) + " bytes");
    return entry.value;
}

using EntryReader = std::function<void(const IniEntry&)>;

// Runs the reader registered for each key; unknown keys are mistakes worth stopping for.
void ReadEntries(const IniSection& section, const std::map<std::string, EntryReader>& readers) {
    // Keys are lower-cased before this check, so "Name" and "name" in one section count as the
    // same key and the second is refused.
    std::set<std::string> seen;
    for (const IniEntry& entry : section.entries) {
        const std::string key = Lower(entry.key);
        const auto reader = readers.find(key);
        // Unknown keys are checked before duplicates, so a misspelt key reports as unknown even
        // when repeated.
        if (reader == readers.end()) Fail(entry.line, "unknown key '" + entry.key + "' in [" + section.name + "]");
        if (!seen.insert(key).second) Fail(entry.line, "'" + entry.key + "' given twice");
        reader->second(entry);
    }
}

RoomConfig ReadRoom(const IniSection& section, std::string_view idText) {
    RoomConfig room;
    // The identifier comes from the section header, so a made-up entry carrying the section's line
    // lets ParseInt report against that header.
    IniEntry idEntry{"room identifier", std::string(idText), section.line};
    room.id = ParseInt(idEntry);
    // E.g. [room 999] or [room 70000] fails here.
    if (room.id < 1000 || room.id > 65535) Fail(section.line, "a room identifier must be between 1000 and 65535");
    // flag(x) returns a reader that stores a parsed boolean into x by reference; room is a local
    // that outlives ReadEntries.
    auto flag = [](bool& target) { return [&target](const IniEntry& e) { target = ParseBool(e); }; };
    // Negative capacities are clamped to 0, meaning no limit; Name is capped in UTF-8 bytes while
    // the other texts must fit Windows-1252.
    ReadEntries(section, {
        {"name", [&](const IniEntry& e) { room.name = ParseUtf8Text(e, 200); }},
        {"topic", [&](const IniEntry& e) { room.topic = ParseAnsiText(e, 250); }},
        {"description", [&](const IniEntry& e) { room.description = ParseAnsiText(e, 250); }},
        {"welcomeurl", [&](const IniEntry& e) { room.welcomeURL = ParseAnsiText(e, 250); }},
        {"instructorname", [&](const IniEntry& e) { room.instructorName = ParseAnsiText(e, 128); }},
        {"capacity", [&](const IniEntry& e) { room.capacity = std::max(0, ParseInt(e)); }},
        {"mikescount", [&](const IniEntry& e) {
             // 0 or 6 are stored before the check, but the throw discards the whole room.
             room.mikesCount = ParseInt(e);
             if (room.mikesCount < 1 || room.mikesCount > 5) Fail(e.line, "MikesCount must be 1 to 5");
         }},
        {"audiocodec", [&](const IniEntry& e) {
             room.audioCodecID = ParseInt(e);
             if (!IsUsableAudioCodec(room.audioCodecID)) Fail(e.line, "AudioCodec must be 2, 3, 6 or 7");
         }},
        {"allowrecordings", flag(room.allowRecordings)},
        {"allowinvitations", flag(room.allowInvitations)},
        {"allowappshare", flag(room.allowAppShare)},
        {"allowfulldupaudio", flag(room.allowFullDupAudio)},
        {"allowgraphcalculator", flag(room.allowGraphCalculator)},
        {"allowonlineexams", flag(room.allowOnlineExams)},
        {"allowvideo", flag(room.allowVideo)},
    });
    // Applied after all entries, so an explicit empty Name also falls back, e.g. [room 1001]
    // becomes "Room 1001".
    if (room.name.empty()) room.name = "Room " + std::to_string(room.id);
    return room;
}

UserAccount ReadUser(const IniSection& section, std::string_view userName) {
    UserAccount user;
    // The header's argument is the user name, capped at 50 Windows-1252 characters; a made-up
    // entry gives errors the section's line.
    user.userName = ParseAnsiText({"user name", std::string(userName), section.line}, 50);
    // A bare [user] header yields an empty argument and ends here.
    if (user.userName.empty()) Fail(section.line, "a user section needs a name: [user NAME]");
    ReadEntries(section, {
        {"passwordhash", [&](const IniEntry& e) {
             // The value is kept as written; IsAcceptedPasswordHash alone decides what counts as a
             // hash.
             if (!IsAcceptedPasswordHash(e.value))
                 Fail(e.line, "PasswordHash must be a hash from 'kovira-server --hash-password', not a password");
             user.passwordHash = e.value;
         }},
        {"fullname", [&](const IniEntry& e) { user.fullName = ParseUtf8Text(e, 128); }},
        {"email", [&](const IniEntry& e) { user.email = ParseAnsiText(e, 128); }},
        {"usertype", [&](const IniEntry& e) {
             user.userTypeID = ParseInt(e);
             if (user.userTypeID != 0 && user.userTypeID != 1000 && user.userTypeID != 2000)
                 Fail(e.line, "UserType must be 0 (participant), 1000 (moderator) or 2000 (super moderator)");
         }},
        {"expires", [&](const IniEntry& e) { user.expires = ParseDate(e); }},
        {"tokens", [&](const IniEntry& e) {
             std::string token;
             // The appended space flushes the last token without a step after the loop; spaces,
             // commas and tabs all separate and runs yield no empty tokens, e.g. "a, b" gives a
             // and b.
             for (char c : e.value + " ") {
                 if (c == ' ' || c == ',' || c == '\t') {
                     if (!token.empty()) user.tokens.push_back(token);
                     token.clear();
                 } else {
                     token += c;
                 }
             }
         }},
    });
    // Checked after all entries, since PasswordHash may sit anywhere in the section or be absent.
    if (user.passwordHash.empty()) Fail(section.line, "user '" + user.userName + "' has no PasswordHash");
    if (user.fullName.empty()) user.fullName = user.userName;
    return user;
}

void ReadServerSection(const IniSection& section, ServerConfig& config) {
    // A second [server] section is read afresh, so its AccountName replaces the earlier one.
    ReadEntries(section, {{"accountname", [&](const IniEntry& e) { config.accountName = ParseAnsiText(e, 255); }}});
}

// "room 1001" -> ("room", "1001").
std::pair<std::string, std::string_view> SplitSectionName(std::string_view name) {
    // Splits at the first space and skips further spaces, e.g. "room   1001" gives ("room",
    // "1001"); only the kind is lower-cased, so user names keep their case.
    const size_t space = name.find(' ');
    if (space == std::string_view::npos) return {Lower(name), {}};
    const std::string_view rest = name.substr(name.find_first_not_of(' ', space));
    return {Lower(name.substr(0, space)), rest};
}

// Works on the finished lists, so duplicates across separate sections are caught; these errors
// carry no line because two sections are involved.
void CheckUnique(const ServerConfig& config) {
    std::set<int32_t> rooms;
    for (const RoomConfig& room : config.rooms)
        if (!rooms.insert(room.id).second) throw ConfigError("room " + std::to_string(room.id) + " is defined twice");
    std::set<std::string> users;
    for (const UserAccount& user : config.users)
        if (!users.insert(user.userName).second) throw ConfigError("user '" + user.userName + "' is defined twice");
    if (config.rooms.empty()) throw ConfigError("the configuration defines no room");
}

} // namespace

bool IsUsableAudioCodec(int32_t codecID) { return codecID == 2 || codecID == 3 || codecID == 6 || codecID == 7; }

// Linear, case-sensitive match; the pointer refers into users and stays valid only while that
// vector is unchanged.
const UserAccount* ServerConfig::FindUser(std::string_view userName) const {
    for (const UserAccount& user : users)
        if (user.userName == userName) return &user;
    return nullptr;
}

const RoomConfig* ServerConfig::FindRoom(int32_t id) const {
    for (const RoomConfig& room : rooms)
        if (room.id == id) return &room;
    return nullptr;
}

void ServerConfig::AssignUserIDs() {
    // UID is position plus one, e.g. the third [user] section gets 3, so reordering sections
    // changes UIDs.
    for (size_t i = 0; i < users.size(); ++i) users[i].uid = static_cast<uint32_t>(i + 1);
}

ServerConfig ReadServerConfig(const IniFile& file) {
    ServerConfig config;
    for (const IniSection& section : file.sections) {
        const auto [kind, rest] = SplitSectionName(section.name);
        // [server] must have no argument; "server main" falls through to the unknown-section
        // error.
        if (kind == "server" && rest.empty()) ReadServerSection(section, config);
        else if (kind == "room") config.rooms.push_back(ReadRoom(section, rest));
        else if (kind == "user") config.users.push_back(ReadUser(section, rest));
        else Fail(section.line, "unknown section [" + section.name + "]");
    }
    // Duplicates are refused before UIDs are assigned, so each accepted user name has exactly one
    // UID.
    CheckUnique(config);
    config.AssignUserIDs();
    return config;
}

ServerConfig LoadServerConfig(const std::string& path) {
    try {
        return ReadServerConfig(LoadIniFile(path));
    } catch (const IniError& error) {
        throw ConfigError(path + ": " + error.what());
    } catch (const ConfigError& error) {
        throw ConfigError(path + ": " + error.what());
    }
}

} // namespace kovira::server
