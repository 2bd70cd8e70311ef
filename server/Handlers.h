#pragma once

// Each feature's handlers register themselves in the dispatch table. Later
// features (chat, whiteboards, breakout rooms, ...) add a file and a line in
// ServerState's constructor; the relay takes whatever has no handler.

#include "CommandDispatcher.h"
#include "protocol/MemoryStream.h"

namespace kovira::server {

// Answers the sender of the command being handled: same identifier, the
// sender's UID and room.
void ReplyToSender(CommandContext& c, const MemoryStream& payload = {}, uint16_t result = 0);

// Heartbeat, client description, time zone, speed, token, ports, account data.
void RegisterSessionHandlers(CommandDispatcher& dispatcher);
// Room entry, attendee list, status pack.
void RegisterRoomHandlers(CommandDispatcher& dispatcher);
// Chat and notes permissions.
void RegisterPermissionHandlers(CommandDispatcher& dispatcher);
// Public and private texts, session notes, the room's chat log.
void RegisterChatHandlers(CommandDispatcher& dispatcher);
// Removing users, moderator status.
void RegisterModerationHandlers(CommandDispatcher& dispatcher);
// Microphone and whiteboard grants.
void RegisterGrantHandlers(CommandDispatcher& dispatcher);
// The session recorder: start, stop, pause.
void RegisterRecorderHandlers(CommandDispatcher& dispatcher);
// Whiteboards: the board store per room and board rights.
void RegisterBoardHandlers(CommandDispatcher& dispatcher);
// Passing commands on to the room, to one member, or not at all.
void RegisterRelayHandlers(CommandDispatcher& dispatcher);
// The speaking channel, microphone rights, speakers and codec.
void RegisterAudioHandlers(CommandDispatcher& dispatcher);

// The relay's rule for commands that also change the server's state.
void RelayToRoom(CommandContext& c);

} // namespace kovira::server
