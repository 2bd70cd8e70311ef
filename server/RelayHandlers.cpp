#include "Handlers.h"
#include "RelayPolicy.h"
#include "ServerLog.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

namespace kovira::server {

namespace {

// The command as the sender wrote it, but stamped with who sent it and where.
SharedBytes Restamped(const CommandContext& c) {
    TCommand header = c.header;
    header.UserID = c.sender.uid;
    header.RoomIndex = c.sender.room->Index();
    header.Result = 0;
    return EncodeCommand(header, c.payload.View());
}

bool MayRelay(const CommandContext& c) {
    if (c.sender.room == nullptr) return false;
    switch (RelayRuleFor(c.header.CommandID)) {
    case RelayRule::Drop: return false;
    case RelayRule::Anyone: return true;
    case RelayRule::ModeratorsOnly:
        if (c.sender.IsModerator()) return true;
        LogLine("ignored moderator command " + std::to_string(c.header.CommandID) + " from participant " +
                c.sender.Describe());
        return false;
    }
    return false;
}


// Commands meant for one member, named by the UID at the payload's start.
void RelayToTarget(CommandContext& c) {
    const uint32_t uid = ReadUInt32(c.payload);
    if (!MayRelay(c)) return;
    Member* target = c.state.Members().Find(uid);
    if (target != nullptr && target->room == c.sender.room && target->peer != nullptr) target->peer->Send(Restamped(c));
}

// The server keeps the status for attendee records it sends later.
void DoSetOnlineStatus(CommandContext& c) {
    c.sender.onlineStatus = ReadByteValue(c.payload);
    c.payload.Seek(0);
    RelayToRoom(c);
}

} // namespace

void RelayToRoom(CommandContext& c) {
    if (MayRelay(c)) c.state.SendToRoom(*c.sender.room, Restamped(c), &c.sender);
}

void RegisterRelayHandlers(CommandDispatcher& dispatcher) {
    dispatcher.Register(cmd::ContentsDone, RelayToTarget);
    dispatcher.Register(cmd::AppShare_Force, RelayToTarget);
    dispatcher.Register(cmd::SetOnlineStatus, DoSetOnlineStatus);
    dispatcher.SetFallback(RelayToRoom);
}

} // namespace kovira::server
