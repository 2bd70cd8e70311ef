// The reference server's handling of whatever a logged-in client sends: the
// bytes are cut into commands as a connection does, and each command runs
// through the dispatch table and its handler. The low bits of each header's
// UserID pick which of three members (a moderator and two participants)
// sends it, so moderator and participant paths are both reached.
#include "protocol/MemoryStream.h"
#include "server/InboundStream.h"
#include "server/ServerLog.h"
#include "server/ServerState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

using namespace kovira;
using namespace kovira::server;

namespace {

// A connection that takes everything and sends nowhere.
class SilentPeer final : public Peer {
public:
    void Send(SharedBytes bytes) override {
        if (!closed) sentBytes += bytes->size();
    }
    void CloseAfterFlush(const std::string&) override { closed = true; }
    const std::string& RemoteIP() const override { return ip_; }
    uint16_t RemotePort() const override { return 40000; }
    uint16_t LocalPort() const override { return 9910; }

    bool closed = false;
    size_t sentBytes = 0;

private:
    std::string ip_ = "127.0.0.1";
};

ServerConfig FuzzConfig() {
    ServerConfig config;
    RoomConfig room;
    room.id = 1001;
    config.rooms.push_back(room);
    room.id = 1002;
    room.capacity = 1;
    config.rooms.push_back(room);
    // Logins are not checked here, so the hashes never need to match anything.
    for (const char* name : {"moderator", "alice", "bob"}) config.users.push_back({0, name, "$y$unused", name, "", 0, {}, {}});
    config.users[0].userTypeID = 1000;
    config.AssignUserIDs();
    return config;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetLoggingEnabled(false);
    ServerState state(FuzzConfig());
    std::array<SilentPeer, 3> peers;
    std::array<std::shared_ptr<Member>, 3> members;
    for (size_t i = 0; i < members.size(); ++i) members[i] = state.Login(state.Config().users[i], peers[i]);
    state.EnterRoom(*members[0], 1001);
    state.EnterRoom(*members[2], 1001);

    InboundStream inbound(1 << 20);
    inbound.Append(data, size);
    ReceivedCommand command;
    while (inbound.TakeCommand(command) == InboundStream::Status::Ready) {
        const size_t who = command.header.UserID % members.size();
        Member& sender = *members[who];
        // A connection stops reading once it is closing or logged out.
        if (peers[who].closed || !sender.loggedIn) continue;
        try {
            state.Handle(sender, command.header, std::move(command.payload));
        } catch (const StreamReadError&) {
            peers[who].closed = true;
            state.Logout(sender);
        }
    }
    for (auto& member : members) state.Logout(*member);
    return 0;
}
