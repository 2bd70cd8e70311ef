#include "Handlers.h"
#include "RecordBuilders.h"
#include "ServerLog.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

namespace kovira::server {

namespace {

// "Invalid Parameter."
constexpr uint16_t kTokenRefused = 46;

uint16_t RoomIndexOf(const Member& member) { return member.room ? member.room->Index() : 0; }


void Ignore(CommandContext&) {}

void DoTimeZoneInfo(CommandContext& c) { c.sender.timeBias = NormalizeTimeBias(ReadInt32(c.payload)); }

// A token from a link is good once; accounts without tokens accept none
// being presented. A refused token ends the client's session on its side.
void DoToken(CommandContext& c) {
    const std::string token = ReadUTF8String(c.payload);
    const bool accepted = c.state.ConsumeToken(c.sender, token);
    if (!accepted) LogLine("refused a session token from " + c.sender.Describe());
    ReplyToSender(c, MemoryStream{}, accepted ? 0 : kTokenRefused);
}

// Voice and video connections come to the same port as the session.
void DoGetRemotePorts(CommandContext& c) {
    MemoryStream payload;
    WriteInt32(payload, c.sender.peer->LocalPort());
    WriteInt32(payload, c.sender.peer->LocalPort());
    ReplyToSender(c, payload);
}

void DoGetAccountAdditionalData(CommandContext& c) {
    MemoryStream payload;
    WriteRecord(payload, MakeAccountData(c.state.Config()));
    ReplyToSender(c, payload);
}

} // namespace

void ReplyToSender(CommandContext& c, const MemoryStream& payload, uint16_t result) {
    c.sender.peer->Send(EncodeCommand(ServerHeader(c.header.CommandID, c.sender.uid, RoomIndexOf(c.sender), result), payload));
}

void RegisterSessionHandlers(CommandDispatcher& dispatcher) {
    dispatcher.Register(cmd::HeartBeat, Ignore); // the connection notes the activity
    dispatcher.Register(cmd::ClientSystemRecord, Ignore);
    dispatcher.Register(cmd::SetServerConnectionSpeed, Ignore);
    dispatcher.Register(cmd::TimeZoneInfo, DoTimeZoneInfo);
    dispatcher.Register(cmd::Token, DoToken);
    dispatcher.Register(cmd::GetRemotePorts, DoGetRemotePorts);
    dispatcher.Register(cmd::GetAccountAdditionalData, DoGetAccountAdditionalData);
}

} // namespace kovira::server
