#include "Handlers.h"
#include "Room.h"
#include "ServerLog.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

namespace kovira::server {

namespace {

// Microphone and whiteboard grants: only moderators give and take them. The
// target's state changes (the status pack shows it) and the whole room,
// the moderator included, is told.
void DoGrant(CommandContext& c) {
    const uint32_t uid = ReadUInt32(c.payload);
    if (c.sender.room == nullptr) return;
    if (!c.sender.IsModerator()) {
        LogLine("ignored a grant from participant " + c.sender.Describe());
        return;
    }
    Member* target = c.state.Members().Find(uid);
    if (target == nullptr || target->room != c.sender.room) return;
    switch (c.header.CommandID) {
    case cmd::GiveVoice:
        if (!target->IsModerator() && target->microphoneStatus != msSpeaking) target->microphoneStatus = msGranted;
        break;
    case cmd::BanVoice:
        if (target->IsModerator()) break; // moderators always may speak
        // A withdrawal ends a turn in progress: the room hears the microphone go.
        if (target->microphoneStatus == msSpeaking)
            c.state.SendToRoom(*target->room,
                               EncodeCommand(ServerHeader(cmd::ReleaseSpeakingChannel, target->uid, target->room->Index())));
        target->microphoneStatus = msForbidden;
        break;
    case cmd::GiveBoard: target->boardAllowed = true; break;
    case cmd::BanBoard: target->boardAllowed = target->IsModerator(); break; // moderators always may draw
    }
    MemoryStream payload;
    WriteUInt32(payload, uid);
    c.state.SendToRoom(*c.sender.room,
                       EncodeCommand(ServerHeader(c.header.CommandID, c.sender.uid, c.sender.room->Index()), payload));
}

} // namespace

void RegisterGrantHandlers(CommandDispatcher& dispatcher) {
    for (uint16_t id : {cmd::GiveVoice, cmd::GiveBoard, cmd::BanVoice, cmd::BanBoard}) dispatcher.Register(id, DoGrant);
}

} // namespace kovira::server
