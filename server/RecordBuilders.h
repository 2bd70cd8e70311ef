#pragma once

// The records the server sends, filled from its own state. Every record
// starts zeroed, so nothing stale or secret goes out in unused fields: the
// password field of TClientRecord and the room's SecretCode stay empty.

#include "Member.h"
#include "Room.h"
#include "ServerConfig.h"
#include "protocol/Records.h"

namespace kovira::server {

TClientRecord MakeClientRecord(const Member& member);
TClientInfo MakeClientInfo(const Member& member);
TClientStatusPacket MakeStatusPacket(const Member& member);
TRoomHeader MakeRoomHeader(const Room& room);
TAccountDataEx MakeAccountData(const ServerConfig& config);

} // namespace kovira::server
