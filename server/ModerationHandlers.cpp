#include "Handlers.h"
#include "ServerLog.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

#include <array>

namespace kovira::server {

namespace {

constexpr size_t kKickReasonField = 50; // a short string: length byte and 49 characters

// The member with uid in the sender's room, other than the sender; null when
// the sender may not act on anybody there.
Member* TargetInRoom(CommandContext& c, uint32_t uid, const char* action) {
    if (c.sender.room == nullptr) return nullptr;
    if (!c.sender.IsModerator()) {
        LogLine(std::string("ignored ") + action + " from participant " + c.sender.Describe());
        return nullptr;
    }
    Member* target = c.state.Members().Find(uid);
    if (target == nullptr || target == &c.sender || target->room != c.sender.room) return nullptr;
    return target;
}

// The removed user gets the command with the moderator in UserID and the
// reason, then the connection closes; the room hears of the departure.
void DoKick(CommandContext& c) {
    const uint32_t uid = ReadUInt32(c.payload);
    std::array<uint8_t, kKickReasonField> reason{};
    c.payload.Read(reason.data(), reason.size());
    Member* target = TargetInRoom(c, uid, "removal");
    if (target == nullptr) return;
    MemoryStream payload;
    WriteUInt32(payload, uid);
    payload.Write(reason.data(), reason.size());
    const uint16_t roomIndex = target->room->Index();
    c.state.Expel(*target, EncodeCommand(ServerHeader(cmd::Kick, c.sender.uid, roomIndex), payload),
                  "removed by " + c.sender.Describe());
}

// Promotion (1000) or demotion (0) of another member of the room; everybody
// in the room, the moderator included, gets the change.
void DoToggleModeratorStatus(CommandContext& c) {
    const uint32_t uid = ReadUInt32(c.payload);
    const int32_t status = ReadInt32(c.payload);
    Member* target = TargetInRoom(c, uid, "moderator status change");
    if (target == nullptr || (status != kUserTypeParticipant && status != kUserTypeModerator)) return;
    target->userTypeID = status;
    target->microphoneStatus = target->IsModerator() ? msGranted : msForbidden;
    target->boardAllowed = target->IsModerator();
    MemoryStream payload;
    WriteUInt32(payload, uid);
    WriteInt32(payload, status);
    Room& room = *c.sender.room;
    c.state.SendToRoom(room, EncodeCommand(ServerHeader(cmd::ToggleModeratorStatus, c.sender.uid, room.Index()), payload));
    LogLine(c.sender.Describe() + " set the type of " + target->Describe() + " to " + std::to_string(status));
}

} // namespace

void RegisterModerationHandlers(CommandDispatcher& dispatcher) {
    dispatcher.Register(cmd::Kick, DoKick);
    dispatcher.Register(cmd::ToggleModeratorStatus, DoToggleModeratorStatus);
}

} // namespace kovira::server
