/*
 * Keeps sessions and room membership on top of MemberList, RoomRegistry and the command
 * dispatcher. A login first expels any earlier session of the same UID, then binds a new Member to
 * its account and Peer. Logout leaves the room before leaving the member list. Room moves go
 * through LeaveRoom and EnterRoom, which tell the room's others with join, part and
 * microphone-release notices. Handle wraps each payload in a stream and dispatches it.
 */
#include "ServerState.h"

#include <algorithm>

#include "Handlers.h"
#include "RandomText.h"
#include "RecordBuilders.h"
#include "ResultCodes.h"
#include "ServerLog.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

namespace kovira::server {

namespace {

// Keeps pointers to account and peer, so both must outlive the member; each login draws a fresh
// 24-character session ID.
void InitialiseMember(Member& member, const UserAccount& account, Peer& peer) {
    member.account = &account;
    member.peer = &peer;
    member.loggedIn = true;
    member.uid = account.uid;
    member.sessionID = RandomAlphanumeric(24);
    member.userTypeID = account.userTypeID;
    member.loginTime = NowLocal();
    // Moderators may speak and draw from the start; participants wait to be granted.
    member.microphoneStatus = member.IsModerator() ? msGranted : msForbidden;
    member.boardAllowed = member.IsModerator();
}

// One command holding the member's client record and status packet, addressed by the member's UID
// and the room's index.
SharedBytes JoinNotice(const Member& member, const Room& room) {
    MemoryStream payload;
    WriteRecord(payload, MakeClientInfo(member));
    WriteRecord(payload, MakeStatusPacket(member));
    return EncodeCommand(ServerHeader(cmd::NotifyLoginEx, member.uid, room.Index()), payload);
}

} // namespace

// config_ is declared before rooms_, so rooms_ is built from the moved-in copy rather than the
// moved-from parameter.
ServerState::ServerState(ServerConfig config) : config_(std::move(config)), rooms_(config_.rooms) {
    RegisterSessionHandlers(dispatcher_);
    RegisterRoomHandlers(dispatcher_);
    RegisterPermissionHandlers(dispatcher_);
    RegisterChatHandlers(dispatcher_);
    RegisterModerationHandlers(dispatcher_);
    RegisterGrantHandlers(dispatcher_);
    RegisterRecorderHandlers(dispatcher_);
    RegisterBoardHandlers(dispatcher_);
    RegisterRelayHandlers(dispatcher_);
    RegisterAudioHandlers(dispatcher_);
}

uint16_t ServerState::CheckLogin(const UserAccount* account, bool passwordMatches, std::chrono::sys_days today) const {
    // Unknown names and wrong passwords give the same code, and expiry is checked only after a
    // match, so a wrong password never reveals that an account expired.
    if (account == nullptr || !passwordMatches) return result::LoginRefused;
    if (account->IsExpired(today)) return result::AccountExpired;
    return result::Success;
}

std::shared_ptr<Member> ServerState::Login(const UserAccount& account, Peer& peer) {
    // The earlier session is expelled before the new member is added, so the list never holds two
    // members for one UID.
    if (Member* earlier = members_.Find(account.uid)) {
        const uint16_t roomIndex = earlier->room ? earlier->room->Index() : 0;
        Expel(*earlier, EncodeCommand(ServerHeader(cmd::DualUserDisconnect, earlier->uid, roomIndex)),
              "the same user logged in again from " + peer.RemoteIP());
    }
    auto member = std::make_shared<Member>();
    InitialiseMember(*member, account, peer);
    members_.Add(member);
    LogLine("login: " + member->Describe() + " from " + peer.RemoteIP() + ":" + std::to_string(peer.RemotePort()));
    return member;
}

void ServerState::Logout(Member& member) {
    if (!member.loggedIn) return;
    LeaveRoom(member);
    members_.Remove(member);
    if (member.voicePeer != nullptr) member.voicePeer->CloseAfterFlush("the session ended");
    member.voicePeer = nullptr;
    member.loggedIn = false;
    member.peer = nullptr;
    LogLine("logout: " + member.Describe());
}

void ServerState::Expel(Member& member, SharedBytes notice, const std::string& reason) {
    // peer is saved first because Logout clears member.peer; the notice is queued before logout
    // and the connection closes only after it is flushed.
    Peer* peer = member.peer;
    // A member already logged out has no peer, so a second expulsion does nothing.
    if (peer == nullptr) return;
    peer->Send(std::move(notice));
    LogLine("expelling " + member.Describe() + ": " + reason);
    Logout(member);
    peer->CloseAfterFlush(reason);
}

uint16_t ServerState::EnterRoom(Member& member, int32_t roomID) {
    Room* room = rooms_.Find(roomID);
    if (room == nullptr) return result::InvalidRoom;
    // Checked before IsFull, so re-entering a full room one already occupies still succeeds.
    if (member.room == room) return result::Success; // entering again: the reply repeats, nobody else is told
    if (room->IsFull()) return result::RoomFull;
    // Leaving first keeps a member in at most one room; the join notice then skips the member.
    LeaveRoom(member);
    room->Add(member);
    SendToRoom(*room, JoinNotice(member, *room), &member);
    LogLine(member.Describe() + " entered room " + std::to_string(room->ID()));
    return result::Success;
}

void ServerState::LeaveRoom(Member& member) {
    Room* room = member.room;
    if (room == nullptr) return;
    room->Remove(member);
    // A speaker who leaves frees the microphone for the room's others.
    if (member.microphoneStatus == msSpeaking) {
        member.microphoneStatus = msGranted;
        SendToRoom(*room, EncodeCommand(ServerHeader(cmd::ReleaseSpeakingChannel, member.uid, room->Index())));
    }
    // Sent after removal, so the leaving member never receives its own part notice.
    SendToRoom(*room, EncodeCommand(ServerHeader(cmd::PartNotify, member.uid, room->Index())));
    LogLine(member.Describe() + " left room " + std::to_string(room->ID()));
}

void ServerState::SendToRoom(const Room& room, const SharedBytes& bytes, const Member* except) const {
    // Peer::Send never drops a member inside the call, so the list holds still.
    for (Member* member : room.Members())
        if (member != except && member->peer != nullptr) member->peer->Send(bytes);
}

void ServerState::Handle(Member& sender, const TCommand& header, std::vector<uint8_t> payload) {
    MemoryStream stream(std::move(payload));
    CommandContext context{*this, sender, header, stream};
    dispatcher_.Dispatch(context);
}

bool ServerState::ConsumeToken(const Member& member, const std::string& token) {
    const auto& tokens = member.account->tokens;
    // An account without tokens accepts whatever is presented, an empty token included.
    if (tokens.empty()) return true;
    if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) return false;
    // Each (UID, token) pair succeeds once across all logins of that account; a second use finds
    // the pair present and emplace reports false.
    return usedTokens_.emplace(member.uid, token).second;
}

} // namespace kovira::server
