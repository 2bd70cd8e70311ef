/*
 * Runs the server's network side on one io_context. It listens on each configured port, accepts
 * connections with a retry delay after errors, and refuses connections past the limit. Password
 * checks run on the hashers_ pool; each result is posted back to io_, where state_ is updated.
 */
#include "Server.h"

#include "Connection.h"
#include "PasswordHash.h"
#include "RandomText.h"
#include "ServerLog.h"

#include <chrono>
#include <cstring>

namespace kovira::server {

namespace {

constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(100);

std::chrono::sys_days TodayUtc() {
    return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
}

} // namespace

Server::Server(ServerConfig config, ServerOptions options)
    : options_(std::move(options)), state_(std::move(config)), unknownUserHash_(HashPassword(RandomAlphanumeric(16))) {
    // The quiet option turns logging off.
    SetLoggingEnabled(!options_.quiet);
}

Server::~Server() {
    // Stops the event loop, then waits for pending hashes, then aborts the connections. A hash
    // finishing later posts to an io_ that no longer runs.
    io_.stop();
    hashers_.join();
    for (const auto& connection : connections_) connection->Abort("server stopping");
    connections_.clear();
}

void Server::Start() {
    for (uint16_t port : options_.Ports()) Listen(port);
}

void Server::Listen(uint16_t port) {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(options_.listenAddress), port);
    auto acceptor = std::make_unique<asio::ip::tcp::acceptor>(io_);
    acceptor->open(endpoint.protocol());
    acceptor->set_option(asio::socket_base::reuse_address(true));
    acceptor->bind(endpoint);
    acceptor->listen(asio::socket_base::max_listen_connections);
    // Records the port actually bound, which differs from the requested one when that is 0.
    boundPorts_.push_back(acceptor->local_endpoint().port());
    LogLine("listening on " + options_.listenAddress + ":" + std::to_string(boundPorts_.back()));
    // The acceptor lives on the heap through its unique_ptr, so the reference held by the pending
    // accept stays valid after the move into acceptors_.
    Accept(*acceptor);
    acceptors_.push_back(std::move(acceptor));
}

void Server::Accept(asio::ip::tcp::acceptor& acceptor) {
    acceptor.async_accept([this, &acceptor](const asio::error_code& error, asio::ip::tcp::socket socket) {
        // operation_aborted means the acceptor was closed, so no new accept is started.
        if (error == asio::error::operation_aborted) return;
        if (!error) {
            OnAccepted(std::move(socket));
            Accept(acceptor);
            return;
        }
        // Out of descriptors or memory: wait a little instead of spinning.
        LogLine("accept failed: " + error.message());
        // The timer is kept alive by its own shared_ptr, captured in the wait handler.
        auto retry = std::make_shared<asio::steady_timer>(io_, kAcceptRetryDelay);
        retry->async_wait([this, &acceptor, retry](const asio::error_code&) { Accept(acceptor); });
    });
}

void Server::OnAccepted(asio::ip::tcp::socket socket) {
    // A connection over the limit is still created, but with the refuse flag, so it can answer
    // before closing.
    const bool refuse = connections_.size() >= options_.maxConnections;
    auto connection = std::make_shared<Connection>(*this, std::move(socket), refuse);
    connections_.insert(connection);
    connection->Start();
}

void Server::Run() { io_.run(); }

void Server::Stop() { io_.stop(); }

void Server::StopOnSignals() {
    signals_.emplace(io_, SIGINT, SIGTERM);
    signals_->async_wait([this](const asio::error_code& error, int signal) {
        if (error) return;
        LogLine("stopping on signal " + std::to_string(signal));
        Stop();
    });
}

void Server::VerifyLogin(std::shared_ptr<Connection> connection, std::string userName, std::string password) {
    const UserAccount* account = state_.Config().FindUser(userName);
    std::string hash = account ? account->passwordHash : unknownUserHash_;
    // The password and hash are moved into the pool task so the slow hash does not block io_. The
    // connection's shared_ptr keeps it alive until the result arrives.
    asio::post(hashers_, [this, connection, account, hash = std::move(hash), password = std::move(password)]() mutable {
        const bool matches = VerifyPassword(password, hash);
        // Wipes this copy of the password as soon as it has been checked.
        explicit_bzero(password.data(), password.size());
        asio::post(io_, [this, connection, account, matches] {
            // CheckLogin runs back on io_, so state_ is touched only from the event-loop thread.
            connection->OnLoginChecked(state_.CheckLogin(account, matches, TodayUtc()), account);
        });
    });
}

// Drops the server's reference; the connection then lives only as long as other owners hold it.
void Server::Forget(const std::shared_ptr<Connection>& connection) { connections_.erase(connection); }

} // namespace kovira::server
