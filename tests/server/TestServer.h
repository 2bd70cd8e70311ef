#pragma once

// The server run in-process on a free loopback port, on a thread of its own,
// with a small classroom of known accounts.

#include "server/Server.h"
#include "server/ServerConfig.h"
#include "server/ServerOptions.h"

#include <cstdint>
#include <memory>
#include <thread>

namespace kovira::test {

constexpr int32_t kRoom = 1001;
constexpr int32_t kSmallRoom = 1002; // capacity 1

// teacher (moderator), alice, bob and carol (participants), dave (expired);
// each one's password is its name followed by "-pw".
server::ServerConfig TestConfig();
std::string PasswordOf(const std::string& userName);

server::ServerOptions TestOptions();

class TestServer {
public:
    explicit TestServer(server::ServerOptions options = TestOptions(), server::ServerConfig config = TestConfig());
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    uint16_t Port() const { return port_; }

private:
    std::unique_ptr<server::Server> server_;
    std::thread thread_;
    uint16_t port_ = 0;
};

} // namespace kovira::test
