// The reference server's fan-out: how long one chat-sized command takes to
// reach every other member of a room over loopback. The server runs
// in-process on its own thread; the members are plain blocking sockets.
#include "protocol/Command.h"
#include "protocol/CommandIds.h"
#include "protocol/Records.h"
#include "protocol/TcpSocket.h"
#include "protocol/VersionExchange.h"
#include "server/PasswordHash.h"
#include "server/Server.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kovira;
using namespace kovira::server;

namespace {

constexpr int32_t kRoomID = 1001;
constexpr size_t kChatPayload = 60;

// One command read whole: header and payload.
void ReadCommand(TcpSocket& socket, std::vector<uint8_t>& buffer) {
    TCommand header{};
    socket.ReadExact(&header, sizeof header);
    buffer.resize(static_cast<size_t>(header.DataSize));
    if (header.DataSize > 0) socket.ReadExact(buffer.data(), buffer.size());
}

void ReadUntil(TcpSocket& socket, uint16_t commandID) {
    std::vector<uint8_t> buffer;
    for (;;) {
        TCommand header{};
        socket.ReadExact(&header, sizeof header);
        buffer.resize(static_cast<size_t>(header.DataSize));
        if (header.DataSize > 0) socket.ReadExact(buffer.data(), buffer.size());
        if (header.CommandID == commandID) return;
    }
}

void Send(TcpSocket& socket, uint16_t commandID, const std::vector<uint8_t>& payload) {
    TCommand header = FillCommand(commandID, 0, static_cast<uint16_t>(kRoomID));
    header.DataSize = static_cast<int32_t>(payload.size());
    std::vector<uint8_t> bytes(sizeof header + payload.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, payload.data(), payload.size());
    socket.WriteAll(bytes.data(), bytes.size());
}

TcpSocket Member(uint16_t port, const std::string& user) {
    TcpSocket socket;
    socket.Connect("127.0.0.1", port, std::chrono::seconds(5));
    TVersionInfo version{};
    if (CheckVersion(socket, version, ctSession) != 0) throw std::runtime_error("version exchange failed");
    socket.SetReadTimeout(std::chrono::seconds(30));
    TSimpleLoginStructure login{};
    login.UserName.SetText(user);
    login.Password.SetText("bench");
    socket.WriteAll(&login, sizeof login);
    std::vector<uint8_t> buffer;
    ReadCommand(socket, buffer);
    std::vector<uint8_t> room(4);
    std::memcpy(room.data(), &kRoomID, 4);
    Send(socket, cmd::JoinVirtualRoom, room);
    ReadUntil(socket, cmd::JoinVirtualRoom);
    return socket;
}

// A server with one room and a sender plus `receivers` members in it.
class Classroom {
public:
    explicit Classroom(int receivers) {
        ServerConfig config;
        RoomConfig room;
        room.id = kRoomID;
        config.rooms.push_back(room);
        const std::string hash = HashPassword("bench");
        for (int i = 0; i <= receivers; ++i) config.users.push_back({0, "user" + std::to_string(i), hash, "Member", "", 0, {}, {}});
        config.AssignUserIDs();
        ServerOptions options;
        options.ports = {0};
        options.quiet = true;
        server_ = std::make_unique<Server>(std::move(config), options);
        server_->Start();
        thread_ = std::thread([this] { server_->Run(); });
        const uint16_t port = server_->BoundPorts().front();
        for (int i = 1; i <= receivers; ++i) receivers_.push_back(Member(port, "user" + std::to_string(i)));
        sender_ = Member(port, "user0");
        // Everyone has seen the sender arrive; from here on only the chat flows.
        for (auto& receiver : receivers_) ReadUntil(receiver, cmd::NotifyLoginEx);
    }
    ~Classroom() {
        server_->Stop();
        thread_.join();
    }

    TcpSocket& Sender() { return sender_; }
    std::vector<TcpSocket>& Receivers() { return receivers_; }

private:
    std::unique_ptr<Server> server_;
    std::thread thread_;
    TcpSocket sender_;
    std::vector<TcpSocket> receivers_;
};

// Logging a hundred members in takes seconds (the password hash is slow on
// purpose), so each room size is set up once and kept for every run.
Classroom& ClassroomOf(int receivers) {
    static std::map<int, std::unique_ptr<Classroom>> classrooms;
    auto& classroom = classrooms[receivers];
    if (!classroom) classroom = std::make_unique<Classroom>(receivers);
    return *classroom;
}

void BM_ChatFanOut(benchmark::State& state) {
    Classroom& classroom = ClassroomOf(static_cast<int>(state.range(0)));
    const std::vector<uint8_t> chat(kChatPayload, 'x');
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        Send(classroom.Sender(), cmd::TextMessage, chat);
        for (auto& receiver : classroom.Receivers()) ReadCommand(receiver, buffer);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("time until every member has the command");
}
BENCHMARK(BM_ChatFanOut)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
