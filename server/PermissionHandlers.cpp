#include "Handlers.h"
#include "ServerLog.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

namespace kovira::server {

namespace {

// Where a room keeps one of its permission values.
using StatusField = int32_t Room::*;

// The answer to "what is the status?": the same identifier with the value.
void ReplyStatus(CommandContext& c, StatusField field) {
    MemoryStream payload;
    WriteInt32(payload, c.sender.room ? c.sender.room->*field : 0);
    const uint16_t roomIndex = c.sender.room ? c.sender.room->Index() : 0;
    c.sender.peer->Send(EncodeCommand(ServerHeader(c.header.CommandID, c.sender.uid, roomIndex), payload));
}

// A moderator's new status goes to the whole room, the moderator included:
// clients apply it when the server's copy arrives.
void SetStatus(CommandContext& c, StatusField field) {
    const int32_t status = ReadInt32(c.payload);
    Room* room = c.sender.room;
    if (room == nullptr) return;
    if (!c.sender.IsModerator()) {
        LogLine("ignored permission change " + std::to_string(c.header.CommandID) + " from participant " + c.sender.Describe());
        return;
    }
    room->*field = status;
    MemoryStream payload;
    WriteInt32(payload, status);
    c.state.SendToRoom(*room, EncodeCommand(ServerHeader(c.header.CommandID, c.sender.uid, room->Index()), payload));
}

} // namespace

void RegisterPermissionHandlers(CommandDispatcher& dispatcher) {
    dispatcher.Register(cmd::GetChatStatus, [](CommandContext& c) { ReplyStatus(c, &Room::chatStatus); });
    dispatcher.Register(cmd::SetChatStatus, [](CommandContext& c) { SetStatus(c, &Room::chatStatus); });
    dispatcher.Register(cmd::GetNotesStatus, [](CommandContext& c) { ReplyStatus(c, &Room::notesStatus); });
    dispatcher.Register(cmd::SetNotesStatus, [](CommandContext& c) { SetStatus(c, &Room::notesStatus); });
}

} // namespace kovira::server
