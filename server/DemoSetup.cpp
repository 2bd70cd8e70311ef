/*
 * Builds the demo configuration: one room under kDemoRoomID and three accounts whose random
 * 16-character passwords are hashed into the config, while the plain text stays in users for the
 * join links. FormatJoinLink and LinkHost then turn those users into links that name a reachable
 * host.
 */
#include "DemoSetup.h"

#include "PasswordHash.h"
#include "RandomText.h"

namespace kovira::server {

namespace {

constexpr size_t kDemoPasswordLength = 16;

UserAccount DemoAccount(const DemoUser& user, const std::string& fullName, int32_t userType) {
    UserAccount account;
    account.userName = user.userName;
    account.passwordHash = HashPassword(user.password);
    account.fullName = fullName;
    account.userTypeID = userType;
    return account;
}

} // namespace

DemoSetup MakeDemoSetup() {
    DemoSetup demo;
    RoomConfig room;
    room.id = kDemoRoomID;
    room.name = "Demo classroom";
    room.topic = "Trying out Kovira Live";
    demo.config.rooms.push_back(room);
    demo.config.accountName = "Kovira Live demo";

    demo.users = {
        {"moderator", "moderator", RandomAlphanumeric(kDemoPasswordLength)},
        {"participant", "participant1", RandomAlphanumeric(kDemoPasswordLength)},
        {"participant", "participant2", RandomAlphanumeric(kDemoPasswordLength)},
    };
    // users[0..2] pair with the entries above by position, so reordering that list changes who
    // gets type 1000 and who gets 0.
    demo.config.users.push_back(DemoAccount(demo.users[0], "Demo Moderator", 1000));
    demo.config.users.push_back(DemoAccount(demo.users[1], "Demo Participant 1", 0));
    demo.config.users.push_back(DemoAccount(demo.users[2], "Demo Participant 2", 0));
    demo.config.AssignUserIDs();
    return demo;
}

std::string FormatJoinLink(const std::string& host, uint16_t port, const std::string& userName,
                           const std::string& password, int32_t roomID) {
    return "kov8join://" + host + "," + std::to_string(port) + "," + userName + "," + password + "," +
           std::to_string(roomID);
}

std::string LinkHost(const std::string& listenAddress) {
    // A wildcard or empty listen address cannot be dialled, so links name loopback; any other
    // address is used as written.
    if (listenAddress == "0.0.0.0" || listenAddress == "::" || listenAddress.empty()) return "127.0.0.1";
    return listenAddress;
}

} // namespace kovira::server
