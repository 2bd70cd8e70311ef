#pragma once

#include <cstdint>

namespace kovira::server {

// What the relay does with a command that has no handler of its own.
enum class RelayRule {
    Drop,           // not a session command from clients: unknown, another connection's, server-only, or a request to the server
    Anyone,         // passed to the room's other members
    ModeratorsOnly, // passed on only when a moderator sent it
};

RelayRule RelayRuleFor(uint16_t commandID);

} // namespace kovira::server
