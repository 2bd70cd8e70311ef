#pragma once

// A logged-in user: the account, the connection, and the live state that the
// room's other members see (type, online status, microphone, camera, board).

#include "Peer.h"
#include "ServerConfig.h"
#include "protocol/DateTime.h"
#include "protocol/Records.h"

#include <cstdint>
#include <string>

namespace kovira::server {

class Room;

struct Member {
    const UserAccount* account = nullptr;
    Peer* peer = nullptr; // valid while loggedIn
    Peer* voicePeer = nullptr; // the voice connection, while one is logged in
    bool loggedIn = false;
    uint32_t uid = 0;
    std::string sessionID;
    int32_t userTypeID = 0; // starts as the account's, changed by moderators
    TDateTime loginTime = 0;
    int32_t timeBias = 0;
    uint8_t onlineStatus = osOnline;
    uint8_t microphoneStatus = msForbidden;
    uint8_t cameraStatus = csNone;
    bool boardAllowed = false;
    uint32_t motionMask = 0;
    Room* room = nullptr;

    bool IsModerator() const { return IsModeratorType(userTypeID); }
    // "alice (UID 3)" for log lines.
    std::string Describe() const { return account->userName + " (UID " + std::to_string(uid) + ")"; }
};

} // namespace kovira::server
