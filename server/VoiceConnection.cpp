// The voice side of a connection: a second connection of a logged-in
// session member, carrying that member's audio packets to the room.

#include "Connection.h"

#include "OutgoingCommand.h"
#include "ResultCodes.h"
#include "Server.h"
#include "ServerLog.h"
#include "protocol/CommandIds.h"

namespace kovira::server {

namespace {

// The session member behind a voice login: logged in, in that room.
Member* SessionMember(ServerState& state, uint32_t uid, uint16_t roomIndex) {
    Member* member = state.Members().Find(uid);
    if (member == nullptr || !member->loggedIn || member->room == nullptr) return nullptr;
    return member->room->Index() == roomIndex ? member : nullptr;
}

} // namespace

// The UID alone proves nothing: the password must be that member's own.
void Connection::HandleVoiceLogin(const TSimpleLoginStructure& login, uint16_t roomIndex) {
    Member* member = SessionMember(server_.State(), login.UID, roomIndex);
    if (member == nullptr || login.UID == 0) {
        LogLine("voice login refused for UID " + std::to_string(login.UID) + " from " + Who() +
                ": not in that room");
        Send(EncodeCommand(ServerHeader(0, 0, 0, result::LoginRefused)));
        CloseAfterFlush("voice login refused");
        return;
    }
    phase_ = Phase::Verifying;
    voiceUID_ = login.UID;
    voiceRoom_ = roomIndex;
    server_.VerifyLogin(shared_from_this(), member->account->userName, login.Password.Text());
}

void Connection::AcceptVoice(uint16_t code, const UserAccount* account) {
    Member* member = SessionMember(server_.State(), voiceUID_, voiceRoom_);
    if (code != result::Success || member == nullptr || member->account != account) {
        LogLine("voice login refused for UID " + std::to_string(voiceUID_) + " from " + Who());
        Send(EncodeCommand(ServerHeader(0, 0, 0, result::LoginRefused)));
        CloseAfterFlush("voice login refused");
        return;
    }
    if (member->voicePeer != nullptr) member->voicePeer->CloseAfterFlush("replaced by a new voice connection");
    member->voicePeer = this;
    voiceMember_ = server_.State().Members().Shared(voiceUID_);
    Send(EncodeCommand(ServerHeader(0, voiceUID_, voiceRoom_)));
    LogLine("voice connection of " + member->Describe() + " from " + Who());
    phase_ = Phase::Voice;
    lastActivity_ = std::chrono::steady_clock::now();
    timer_.cancel();
    if (server_.Options().idleTimeout.count() > 0) ArmTimer(server_.Options().idleTimeout);
    ProcessInput();
    ReadMore();
}

// Audio goes to the others in the room, and only from a member who holds the
// speaking channel; keepalives are answered; anything else is read and ignored.
bool Connection::ProcessVoiceCommand() {
    ReceivedCommand command;
    switch (inbound_.TakeCommand(command)) {
    case InboundStream::Status::NeedMore: return false;
    case InboundStream::Status::Broken: Abort("voice command with an impossible DataSize"); return false;
    case InboundStream::Status::Ready: break;
    }
    lastActivity_ = std::chrono::steady_clock::now();
    const std::shared_ptr<Member> member = voiceMember_.lock();
    if (!member || !member->loggedIn || member->voicePeer != this) {
        Abort("the voice connection's session ended");
        return false;
    }
    if (command.header.CommandID == cmd::PingPong) {
        Send(EncodeCommand(ServerHeader(cmd::PingPong, member->uid, voiceRoom_)));
    } else if (command.header.CommandID == cmd::VoiceData && member->room != nullptr &&
               member->microphoneStatus == msSpeaking && !command.payload.empty()) {
        const SharedBytes relayed =
            EncodeCommand(ServerHeader(cmd::VoiceDataRelayed, member->uid, member->room->Index()), command.payload);
        for (Member* other : member->room->Members())
            if (other != member.get() && other->voicePeer != nullptr) other->voicePeer->Send(relayed);
    }
    return phase_ == Phase::Voice;
}

// A speaker whose microphone hears only silence sends neither audio nor
// keepalives: its voice connection stays while it holds the speaking channel.
// Its session connection still has to keep talking, and the voice connection
// ends with the session.
bool Connection::HoldsSpeakingChannel() const {
    if (phase_ != Phase::Voice) return false;
    const std::shared_ptr<Member> member = voiceMember_.lock();
    return member && member->loggedIn && member->voicePeer == this && member->microphoneStatus == msSpeaking;
}

void Connection::DetachVoice() {
    if (const std::shared_ptr<Member> member = voiceMember_.lock(); member && member->voicePeer == this)
        member->voicePeer = nullptr;
    voiceMember_.reset();
}

} // namespace kovira::server
