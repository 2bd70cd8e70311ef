#pragma once

// A session module logged in to a scripted server, for tests that drive
// the session command by command.

#include "MessageLog.h"
#include "ScriptedServer.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"
#include "session/TDM.h"
#include "support/Hex.h"
#include "support/LocalServices.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <optional>

namespace kovira::test {

using namespace std::chrono_literals;

inline std::vector<uint8_t> Int32Bytes(std::initializer_list<int32_t> values) {
    MemoryStream stream;
    for (int32_t value : values) WriteInt32(stream, value);
    return stream.Bytes();
}

inline TClientRecord ServerRecord(uint32_t uid, int32_t room, int32_t userType = 0) {
    TClientRecord record{};
    record.UID = uid;
    record.RoomIndex = room;
    record.UserTypeID = userType;
    record.FullName.SetText("Alice Example");
    record.UserName.SetText("alice");
    record.SYS_SessionID.SetText("S-1");
    return record; // the password is not echoed back
}

inline std::vector<uint8_t> EntryReply(int32_t roomID, const TClientRecord& record) {
    TRoomHeader room{};
    room.ID = roomID;
    room.Name.SetText("Physics");
    room.MikesCount = 3;
    room.DefaultAudioCodecID = 7;
    std::vector<uint8_t> payload(54, 0xEE);
    const auto* r = reinterpret_cast<const uint8_t*>(&room);
    payload.insert(payload.end(), r, r + sizeof room);
    const auto* c = reinterpret_cast<const uint8_t*>(&record);
    payload.insert(payload.end(), c, c + sizeof record);
    return payload;
}

inline std::vector<uint8_t> ClientInfoBytes(uint32_t uid, int32_t userType) {
    TClientInfo info{};
    info.UID = uid;
    info.UserTypeID = userType;
    info.FullName.SetText("User " + std::to_string(uid));
    return BytesOf(info);
}

class SessionTest : public ::testing::Test {
protected:
    SessionTest() { dm.SetMainWindow(&log); }
    ~SessionTest() override { dm.Shutdown(); }

    // Starts a session and plays the server's opening; returns the connection.
    TcpSocket Start(TDM::SessionInputs inputs, uint16_t loginResult = 0,
                    TClientRecord record = ServerRecord(42, 1500)) {
        dm.StartSession(inputs, [this](bool ok) { started = ok; });
        TcpSocket connection = server.Accept();
        if (!connection.IsOpen()) return connection;
        login = ScriptedServer::Open(connection, loginResult, record);
        PumpEventsUntil([this] { return started.has_value(); });
        return connection;
    }

    TDM::SessionInputs Inputs(int32_t room = 1500) {
        TDM::SessionInputs inputs;
        inputs.server = "127.0.0.1";
        inputs.port = server.port();
        inputs.port2 = 0;
        inputs.port3 = 0;
        inputs.userName = "alice";
        inputs.password = "pw";
        inputs.roomID = room;
        return inputs;
    }

    // Reads commands until one with `id` arrives; the ids read on the way are
    // kept. The event loop runs meanwhile: handlers that answer run on it.
    WireCommand ReadUntil(TcpSocket& connection, uint16_t id) {
        for (;;) {
            WireCommand command = Next(connection);
            seen.push_back(command.header.CommandID);
            if (command.header.CommandID == id) return command;
        }
    }

    static WireCommand Next(TcpSocket& connection) {
        PumpEventsUntil([&] {
            pollfd pfd{connection.Handle(), POLLIN, 0};
            return ::poll(&pfd, 1, 0) > 0;
        });
        return ScriptedServer::Read(connection);
    }

    void Deliver(TcpSocket& connection, uint16_t id, uint32_t uid, uint16_t result,
                 const std::vector<uint8_t>& payload = {}) {
        ScriptedServer::Send(connection, id, uid, result, payload);
        // A heartbeat round trip proves the command was handled.
        ScriptedServer::Send(connection, cmd::PingPong, 0, 0);
        ReadUntil(connection, cmd::HeartBeat);
    }

    // A session in a room with the own user (42), a moderator (7) and two participants (8, 9).
    TcpSocket StartWithAttendees() {
        TcpSocket connection = Start(Inputs());
        for (auto [uid, type] : {std::pair{42u, 0}, std::pair{7u, 1000}, std::pair{8u, 0}, std::pair{9u, 0}})
            Deliver(connection, cmd::NotifyLogin, 0, 0, ClientInfoBytes(uid, type));
        return connection;
    }

    HeadlessSessionUi ui;
    MessageLog log;
    TDM dm{ui};
    ScriptedServer server;
    std::optional<bool> started;
    TSimpleLoginStructure login{};
    std::vector<uint16_t> seen;
};

} // namespace kovira::test
