#pragma once

// The table from command identifier to handler. Each feature registers its
// handlers; identifiers without a handler go to the fallback (the relay).

#include "protocol/Command.h"
#include "protocol/MemoryStream.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace kovira::server {

class ServerState;
struct Member;

struct CommandContext {
    ServerState& state;
    Member& sender;
    const TCommand& header;
    MemoryStream& payload; // positioned at the payload's start
};

// A handler that reads past the payload's end throws StreamReadError; the
// connection treats that as a broken stream.
using CommandHandler = std::function<void(CommandContext&)>;

class CommandDispatcher {
public:
    void Register(uint16_t commandID, CommandHandler handler);
    void SetFallback(CommandHandler handler);
    void Dispatch(CommandContext& context) const;

private:
    std::unordered_map<uint16_t, CommandHandler> handlers_;
    CommandHandler fallback_;
};

} // namespace kovira::server
