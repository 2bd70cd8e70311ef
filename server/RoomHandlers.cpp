/*
 * Answers a member's room requests: joining a room, listing the members and their status. Each
 * handler builds its payload from RecordBuilders and sends it only to the asker, using the room
 * membership kept in ServerState.
 */
#include "Handlers.h"
#include "RecordBuilders.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

#include <vector>

namespace kovira::server {

namespace {

// Room entry replies start with a block the client skips.
constexpr size_t kJoinReplyPrefix = 54;

std::vector<Member*> MembersOf(const Member& member) {
    // Returns a copy of the member list, or an empty list outside a room.
    return member.room ? member.room->Members() : std::vector<Member*>{};
}

void DoJoinVirtualRoom(CommandContext& c) {
    const int32_t roomID = ReadInt32(c.payload);
    // EnterRoom decides the result code. On a nonzero code the reply carries that code and an
    // empty payload.
    const uint16_t code = c.state.EnterRoom(c.sender, roomID);
    MemoryStream payload;
    if (code == 0) {
        const std::vector<uint8_t> prefix(kJoinReplyPrefix, 0);
        payload.Write(prefix.data(), prefix.size());
        WriteRecord(payload, MakeRoomHeader(*c.sender.room));
        WriteRecord(payload, MakeClientRecord(c.sender));
    }
    // The index comes from the requested ID, not from sender.room, so a refusal still names the
    // asked-for room. For example, 0x10005 gives 5.
    const auto roomIndex = static_cast<uint16_t>(roomID & 0xFFFF);
    c.sender.peer->Send(EncodeCommand(ServerHeader(cmd::JoinVirtualRoom, c.sender.uid, roomIndex, code), payload));
}

// A 761-byte record whose first four bytes are the count, then one record
// per member, the asker included. Outside a room the count is 0.
void DoGetClientIDs(CommandContext& c) {
    const auto members = MembersOf(c.sender);
    MemoryStream payload;
    TClientInfo count{};
    // The UID field of a zeroed record carries the count; for three members it is 3, followed by
    // three records.
    count.UID = static_cast<uint32_t>(members.size());
    WriteRecord(payload, count);
    for (const Member* member : members) WriteRecord(payload, MakeClientInfo(*member));
    // Echoes the request's RoomIndex instead of computing it from the room.
    c.sender.peer->Send(EncodeCommand(ServerHeader(cmd::GetClientIDs, c.sender.uid, c.header.RoomIndex), payload));
}

void DoGetClientStatusPack(CommandContext& c) {
    MemoryStream payload;
    // Status packets are written back to back with no count; outside a room the payload is empty.
    for (const Member* member : MembersOf(c.sender)) WriteRecord(payload, MakeStatusPacket(*member));
    c.sender.peer->Send(EncodeCommand(ServerHeader(cmd::GetClientStatusPack, c.sender.uid, c.header.RoomIndex), payload));
}

} // namespace

void RegisterRoomHandlers(CommandDispatcher& dispatcher) {
    dispatcher.Register(cmd::JoinVirtualRoom, DoJoinVirtualRoom);
    dispatcher.Register(cmd::GetClientIDs, DoGetClientIDs);
    dispatcher.Register(cmd::GetClientStatusPack, DoGetClientStatusPack);
}

} // namespace kovira::server
