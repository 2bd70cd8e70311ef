#pragma once

// What the server serves: its rooms and its user accounts, read from an INI
// file (see README.md for the format) or built by the demo set-up.

#include "IniFile.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kovira::server {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The audio codecs a room may use: the ones whose fixed block sizes match
// what the encoder produces, so every frame decodes.
constexpr int32_t kDefaultAudioCodecID = 2;
bool IsUsableAudioCodec(int32_t codecID);

struct RoomConfig {
    int32_t id = 0; // 1000..65535: main rooms, and the low 16 bits name the room in every header
    std::string name;
    std::string topic;
    std::string description;
    std::string welcomeURL;
    std::string instructorName;
    int32_t capacity = 0; // 0: no limit
    int32_t mikesCount = 2;
    int32_t audioCodecID = kDefaultAudioCodecID;
    bool allowRecordings = true;
    bool allowInvitations = false;
    bool allowAppShare = true;
    bool allowFullDupAudio = false;
    bool allowGraphCalculator = false;
    bool allowOnlineExams = true;
    bool allowVideo = true;
};

struct UserAccount {
    uint32_t uid = 0; // assigned in file order from 1, stable while the file is unchanged
    std::string userName;
    std::string passwordHash;
    std::string fullName;
    std::string email;
    int32_t userTypeID = 0; // 0, 1000 or 2000
    std::optional<std::chrono::sys_days> expires; // last day the account may log in

    // One-use session tokens this account may present after logging in;
    // an account without any accepts a login that presents none.
    std::vector<std::string> tokens;

    bool IsExpired(std::chrono::sys_days today) const { return expires && today > *expires; }
};

struct ServerConfig {
    std::string accountName = "Kovira Live";
    std::vector<RoomConfig> rooms;
    std::vector<UserAccount> users;

    const UserAccount* FindUser(std::string_view userName) const;
    const RoomConfig* FindRoom(int32_t id) const;
    // Gives every account its UID from its position.
    void AssignUserIDs();
};

// Builds and checks the configuration; throws ConfigError naming the line.
ServerConfig ReadServerConfig(const IniFile& file);
ServerConfig LoadServerConfig(const std::string& path);

} // namespace kovira::server
