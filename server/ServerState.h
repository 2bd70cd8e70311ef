#pragma once

// Everything the server knows, without any networking: accounts, rooms, who
// is logged in and where, and the command handlers. It runs on the event
// loop's thread only, so nothing here takes a lock.

#include "CommandDispatcher.h"
#include "Member.h"
#include "MemberList.h"
#include "OutgoingCommand.h"
#include "Peer.h"
#include "RoomRegistry.h"
#include "ServerConfig.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace kovira::server {

class ServerState {
public:
    explicit ServerState(ServerConfig config);

    const ServerConfig& Config() const { return config_; }
    RoomRegistry& Rooms() { return rooms_; }
    MemberList& Members() { return members_; }
    CommandDispatcher& Dispatcher() { return dispatcher_; }

    // The answer to a login whose password check came out as given: 0 or a
    // refusal code. account is null for an unknown user name.
    uint16_t CheckLogin(const UserAccount* account, bool passwordMatches, std::chrono::sys_days today) const;
    // Logs the account in on peer. An earlier login of the same account is
    // told (33) and closed first.
    std::shared_ptr<Member> Login(const UserAccount& account, Peer& peer);
    // Leaves the room and the member list; harmless when already done.
    void Logout(Member& member);
    // Sends notice, logs out, and closes the member's connection once sent.
    void Expel(Member& member, SharedBytes notice, const std::string& reason);

    // 0, or the refusal code. Entering tells the room's others (153);
    // leaving the previous room tells that room's others (13).
    uint16_t EnterRoom(Member& member, int32_t roomID);
    void LeaveRoom(Member& member);

    void SendToRoom(const Room& room, const SharedBytes& bytes, const Member* except = nullptr) const;

    // A session token of the member's account: false when the account has
    // tokens and this is not one of them, or it was used before.
    bool ConsumeToken(const Member& member, const std::string& token);

    // Runs the handler for one received command. Throws StreamReadError when
    // the payload is shorter than the command needs.
    void Handle(Member& sender, const TCommand& header, std::vector<uint8_t> payload);

private:
    ServerConfig config_;
    RoomRegistry rooms_;
    MemberList members_;
    CommandDispatcher dispatcher_;
    std::set<std::pair<uint32_t, std::string>> usedTokens_;
};

} // namespace kovira::server
