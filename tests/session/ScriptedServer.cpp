/*
 * Plays the server's end of a loopback TCP connection for tests. The constructor opens a listener
 * on a loopback port, Accept waits for one client, and the static helpers read and write raw
 * protocol structures on the accepted socket. Open must run first on a new connection, since it
 * answers the version exchange and then the login; after that, Read and Send handle framed
 * commands, each a TCommand header followed by DataSize payload bytes. Every read first waits with
 * the main thread's event loop running, so a client that needs that loop to make progress can
 * still send.
 */
#include "ScriptedServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/LocalServices.h"

#include <cstring>

namespace kovira::test {

namespace {

// Reads while the main thread's event loop runs: the client's next step
// may wait for the main thread.
void ReadPumping(TcpSocket& connection, void* buffer, size_t count) {
    PumpEventsUntil([&] {
        pollfd pfd{connection.Handle(), POLLIN, 0};
        return ::poll(&pfd, 1, 0) > 0;
    });
    connection.ReadExact(buffer, count);
}

} // namespace

ScriptedServer::ScriptedServer() { listener_ = ListenOnLoopback(port_); }

ScriptedServer::~ScriptedServer() { ::close(listener_); }

TcpSocket ScriptedServer::Accept(std::chrono::milliseconds limit) {
    pollfd pfd{listener_, POLLIN, 0};
    // On a timeout or a poll error the caller gets a default TcpSocket instead of an accepted
    // connection.
    if (::poll(&pfd, 1, static_cast<int>(limit.count())) <= 0) return TcpSocket();
    TcpSocket connection(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
    // The read timeout bounds every later read on this connection, so a client that stops sending
    // cannot hold the test forever.
    connection.SetReadTimeout(std::chrono::seconds(10));
    return connection;
}

TSimpleLoginStructure ScriptedServer::Open(TcpSocket& connection, uint16_t loginResult, const TClientRecord& record) {
    TVersionInfo version{};
    ReadPumping(connection, &version, sizeof version);
    // The version block is echoed back unchanged, after a header whose DataSize is the block's
    // size.
    TCommand reply{};
    reply.DataSize = sizeof version;
    connection.WriteAll(&reply, sizeof reply);
    connection.WriteAll(&version, sizeof version);
    uint8_t type = 0;
    // One byte follows the version exchange; it is read and then dropped.
    ReadPumping(connection, &type, 1);

    TSimpleLoginStructure login{};
    ReadPumping(connection, &login, sizeof login);
    TCommand answer{};
    answer.Result = loginResult;
    // Only a zero result carries the client record; any other result sends a header with DataSize
    // 0 and no body.
    answer.DataSize = loginResult == 0 ? static_cast<int32_t>(sizeof record) : 0;
    connection.WriteAll(&answer, sizeof answer);
    if (loginResult == 0) connection.WriteAll(&record, sizeof record);
    return login;
}

void ScriptedServer::ReadRaw(TcpSocket& connection, void* buffer, size_t count) {
    ReadPumping(connection, buffer, count);
}

WireCommand ScriptedServer::Read(TcpSocket& connection) {
    WireCommand command;
    ReadPumping(connection, &command.header, sizeof command.header);
    // The payload size comes from the header as sent; its read does not pump events because it
    // follows directly on the header.
    command.payload.resize(static_cast<size_t>(command.header.DataSize));
    connection.ReadExact(command.payload.data(), command.payload.size());
    return command;
}

void ScriptedServer::Send(TcpSocket& connection, uint16_t commandID, uint32_t userID, uint16_t result,
                          const std::vector<uint8_t>& payload) {
    TCommand header{};
    header.CommandID = commandID;
    header.UserID = userID;
    header.Result = result;
    // The header's DataSize always matches the payload written right after it, so an empty payload
    // sends a bare header.
    header.DataSize = static_cast<int32_t>(payload.size());
    connection.WriteAll(&header, sizeof header);
    connection.WriteAll(payload.data(), payload.size());
}

} // namespace kovira::test
