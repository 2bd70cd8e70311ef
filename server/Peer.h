#pragma once

// The connection behind a logged-in member, as the command handlers see it.
// The network side implements it; the fuzz target has a silent one.

#include "OutgoingCommand.h"

#include <cstdint>
#include <string>

namespace kovira::server {

class Peer {
public:
    virtual ~Peer() = default;

    // Queues bytes for sending without waiting. A peer that has fallen too
    // far behind is dropped instead, later, never inside this call.
    virtual void Send(SharedBytes bytes) = 0;
    // Sends what is queued, then closes; nothing more is read from it.
    virtual void CloseAfterFlush(const std::string& reason) = 0;
    // The remote end: address and port.
    virtual const std::string& RemoteIP() const = 0;
    virtual uint16_t RemotePort() const = 0;
    // The server port this connection came in on.
    virtual uint16_t LocalPort() const = 0;
};

} // namespace kovira::server
