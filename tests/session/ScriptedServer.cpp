#include "ScriptedServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace kovira::test {

ScriptedServer::ScriptedServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

ScriptedServer::~ScriptedServer() { ::close(listener_); }

TcpSocket ScriptedServer::Accept(std::chrono::milliseconds limit) {
    pollfd pfd{listener_, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(limit.count())) <= 0) return TcpSocket();
    TcpSocket connection(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
    connection.SetReadTimeout(std::chrono::seconds(10));
    return connection;
}

TSimpleLoginStructure ScriptedServer::Open(TcpSocket& connection, uint16_t loginResult, const TClientRecord& record) {
    TVersionInfo version{};
    connection.ReadExact(&version, sizeof version);
    TCommand reply{};
    reply.DataSize = sizeof version;
    connection.WriteAll(&reply, sizeof reply);
    connection.WriteAll(&version, sizeof version);
    uint8_t type = 0;
    connection.ReadExact(&type, 1);

    TSimpleLoginStructure login{};
    connection.ReadExact(&login, sizeof login);
    TCommand answer{};
    answer.Result = loginResult;
    answer.DataSize = loginResult == 0 ? static_cast<int32_t>(sizeof record) : 0;
    connection.WriteAll(&answer, sizeof answer);
    if (loginResult == 0) connection.WriteAll(&record, sizeof record);
    return login;
}

WireCommand ScriptedServer::Read(TcpSocket& connection) {
    WireCommand command;
    connection.ReadExact(&command.header, sizeof command.header);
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
    header.DataSize = static_cast<int32_t>(payload.size());
    connection.WriteAll(&header, sizeof header);
    connection.WriteAll(payload.data(), payload.size());
}

} // namespace kovira::test
