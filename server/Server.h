#pragma once

// The server process: one event loop on the calling thread, one listening
// socket per port, and two threads that check passwords so that a slow hash
// never stalls the room.

#include "ServerConfig.h"
#include "ServerOptions.h"
#include "ServerState.h"

#include <asio.hpp>

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kovira::server {

class Connection;

class Server {
public:
    Server(ServerConfig config, ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds every port; throws std::system_error (address in use, ...).
    void Start();
    // The ports actually bound, in the order asked for (port 0 resolved).
    const std::vector<uint16_t>& BoundPorts() const { return boundPorts_; }
    // Serves until Stop(); call from one thread only.
    void Run();
    // From any thread.
    void Stop();
    // SIGINT and SIGTERM end Run().
    void StopOnSignals();

    ServerState& State() { return state_; }
    const ServerOptions& Options() const { return options_; }

    // Checks the password on a hashing thread; the answer comes back to the
    // connection on the event loop.
    void VerifyLogin(std::shared_ptr<Connection> connection, std::string userName, std::string password);
    void Forget(const std::shared_ptr<Connection>& connection);

private:
    void Listen(uint16_t port);
    void Accept(asio::ip::tcp::acceptor& acceptor);
    void OnAccepted(asio::ip::tcp::socket socket);

    asio::io_context io_;
    asio::thread_pool hashers_{2};
    ServerOptions options_;
    ServerState state_;
    std::string unknownUserHash_; // checked for unknown names, so they cost as long as known ones
    std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> acceptors_;
    std::vector<uint16_t> boundPorts_;
    std::unordered_set<std::shared_ptr<Connection>> connections_;
    std::optional<asio::signal_set> signals_;
};

} // namespace kovira::server
