/*
 * Looks up a handler by the command identifier; identifiers with no handler go to the fallback, if
 * one is set.
 */
#include "CommandDispatcher.h"

namespace kovira::server {

void CommandDispatcher::Register(uint16_t commandID, CommandHandler handler) {
    handlers_[commandID] = std::move(handler);
}

void CommandDispatcher::SetFallback(CommandHandler handler) { fallback_ = std::move(handler); }

void CommandDispatcher::Dispatch(CommandContext& context) const {
    const auto found = handlers_.find(context.header.CommandID);
    // Without a fallback, an unregistered command is dropped silently.
    if (found != handlers_.end()) found->second(context);
    else if (fallback_) fallback_(context);
}

} // namespace kovira::server
