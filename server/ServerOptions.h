#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovira::server {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr uint16_t kDefaultPort = 9910;

struct ServerOptions {
    std::string listenAddress = "127.0.0.1";
    std::vector<uint16_t> ports; // empty: kDefaultPort; 0 picks a free port
    std::string configPath;
    bool demo = false;
    bool hashPassword = false;
    bool help = false;
    bool quiet = false;
    // A new connection must finish the version exchange and the login within this.
    std::chrono::milliseconds openingTimeout{std::chrono::seconds(30)};
    // A logged-in client that sends nothing for this long is gone (clients
    // send a heartbeat every 30 s); 0 turns it off.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(180)};
    // Bytes waiting to be sent to one client beyond which it is dropped:
    // room for one command of the largest size and then some.
    size_t writeQueueCap = 80u * 1024 * 1024;
    size_t maxConnections = 1000;

    std::vector<uint16_t> Ports() const { return ports.empty() ? std::vector<uint16_t>{kDefaultPort} : ports; }
};

// Throws UsageError for unknown flags, missing or malformed values, and
// combinations that make no sense.
ServerOptions ParseServerOptions(const std::vector<std::string>& arguments);
std::string UsageText();

} // namespace kovira::server
