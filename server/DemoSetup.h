#pragma once

// A ready-made classroom for trying things out: one room, one moderator and
// two participants whose passwords are made fresh at every start and exist
// only in this process and in the printed join links.

#include "ServerConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kovira::server {

constexpr int32_t kDemoRoomID = 1001;

struct DemoUser {
    std::string role; // "moderator" or "participant"
    std::string userName;
    std::string password;
};

struct DemoSetup {
    ServerConfig config;
    std::vector<DemoUser> users;
};

DemoSetup MakeDemoSetup();

// "kov8join://" followed by host, port, user name, password and room, comma separated.
std::string FormatJoinLink(const std::string& host, uint16_t port, const std::string& userName,
                           const std::string& password, int32_t roomID);

// The host for links to a server listening on address: the loopback address
// when it listens on every address.
std::string LinkHost(const std::string& listenAddress);

} // namespace kovira::server
