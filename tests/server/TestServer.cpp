/*
 * Builds the shared test configuration of two rooms and five accounts and runs a real server on a
 * background thread. The constructor starts the server so that its bound port is known before Run
 * begins; the destructor stops it and joins the thread before freeing it.
 */
#include "TestServer.h"

#include "server/PasswordHash.h"

namespace kovira::test {

namespace {

server::UserAccount Account(const std::string& name, int32_t type) {
    server::UserAccount account;
    account.userName = name;
    account.fullName = "Full name of " + name;
    account.passwordHash = server::HashPassword(PasswordOf(name));
    account.userTypeID = type;
    return account;
}

server::ServerConfig BuildConfig() {
    server::ServerConfig config;
    server::RoomConfig room;
    room.id = kRoom;
    room.name = "Test room";
    room.mikesCount = 3;
    config.rooms.push_back(room);
    // The second room keeps the first one's other settings, such as mikesCount; only id, name and
    // capacity change.
    room.id = kSmallRoom;
    room.name = "Small room";
    room.capacity = 1;
    config.rooms.push_back(room);
    config.users = {Account("teacher", 1000), Account("alice", 0), Account("bob", 0), Account("carol", 0),
                    Account("dave", 0)};
    // Gives dave an expiry that login refuses with code 28.
    config.users.back().expires = std::chrono::sys_days{std::chrono::year{2020} / 1 / 31};
    config.AssignUserIDs();
    return config;
}

} // namespace

std::string PasswordOf(const std::string& userName) { return userName + "-pw"; }

server::ServerConfig TestConfig() {
    // Hashing is slow on purpose: once per test binary is enough.
    static const server::ServerConfig config = BuildConfig();
    return config;
}

server::ServerOptions TestOptions() {
    server::ServerOptions options;
    options.ports = {0};
    options.quiet = true;
    return options;
}

TestServer::TestServer(server::ServerOptions options, server::ServerConfig config)
    : server_(std::make_unique<server::Server>(std::move(config), std::move(options))) {
    server_->Start();
    port_ = server_->BoundPorts().front();
    thread_ = std::thread([this] { server_->Run(); });
}

TestServer::~TestServer() {
    // Stop precedes join so that Run returns; server_ is freed only after the thread no longer
    // uses it.
    server_->Stop();
    thread_.join();
    server_.reset();
}

} // namespace kovira::test
