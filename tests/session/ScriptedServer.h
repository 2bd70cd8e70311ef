#pragma once

// A classroom server played step by step by a test, for the cases where the
// exact bytes on the wire are the point.

#include "protocol/Command.h"
#include "protocol/Records.h"
#include "protocol/TcpSocket.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace kovira::test {

struct WireCommand {
    TCommand header{};
    std::vector<uint8_t> payload;
};

class ScriptedServer {
public:
    ScriptedServer();
    ~ScriptedServer();
    uint16_t port() const { return port_; }

    TcpSocket Accept(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The server's side of the version exchange and the login; returns the
    // login request as it arrived.
    static TSimpleLoginStructure Open(TcpSocket& connection, uint16_t loginResult, const TClientRecord& record);

    static WireCommand Read(TcpSocket& connection);
    // Reads while the main thread's event loop runs.
    static void ReadRaw(TcpSocket& connection, void* buffer, size_t count);
    static void Send(TcpSocket& connection, uint16_t commandID, uint32_t userID, uint16_t result,
                     const std::vector<uint8_t>& payload = {});

private:
    int listener_ = -1;
    uint16_t port_ = 0;
};

} // namespace kovira::test
