/*
 * A byte-level test client over TcpSocket. The constructor connects to the loopback address, runs
 * the version exchange and sets the read time-out. Login sends a bare TSimpleLoginStructure and,
 * when it succeeds, fills the public record. Send then stamps every header with that record's UID
 * and room index, so sessions should log in before sending. Read frames one header plus its
 * DataSize bytes of payload, and ReadUntil, Sync and ReadsEndOfStream are all built as loops over
 * Read.
 */
#include "RawClient.h"

#include "protocol/CommandIds.h"
#include "protocol/VersionExchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace kovira::test {

namespace {

// The constructor sets this after the version exchange, so every later read that gets nothing
// stops after ten seconds instead of blocking the test.
constexpr auto kReadTimeout = std::chrono::seconds(10);

} // namespace

// The memcpy keeps host byte order. On a little-endian machine 1001 becomes E9 03 00 00.
std::vector<uint8_t> Int32Bytes(int32_t value) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

RawClient::RawClient(uint16_t port, uint8_t connectionType) {
    // The connection attempt is allowed five seconds.
    socket_.Connect("127.0.0.1", port, std::chrono::seconds(5));
    TVersionInfo version{};
    // The exchange's result is stored for tests to inspect through VersionResult().
    versionResult_ = CheckVersion(socket_, version, connectionType);
    socket_.SetReadTimeout(kReadTimeout);
}

uint16_t RawClient::Login(const std::string& userName, const std::string& password) {
    TSimpleLoginStructure login{};
    login.UserName.SetText(userName);
    login.Password.SetText(password);
    // The login structure goes out as it is, with no TCommand in front of it.
    SendRaw(&login, sizeof login);
    TCommand reply{};
    socket_.ReadExact(&reply, sizeof reply);
    // Only a zero result is followed by a TClientRecord. Its announced size must equal the
    // record's exactly, or the bytes read next would be misaligned. On refusal, record keeps its
    // earlier contents.
    if (reply.Result == 0) {
        if (reply.DataSize != static_cast<int32_t>(sizeof record)) throw std::runtime_error("login reply without a client record");
        socket_.ReadExact(&record, sizeof record);
    }
    return reply.Result;
}

void RawClient::LoginAndEnter(const std::string& userName, const std::string& password, int32_t roomID) {
    // Any nonzero code throws, so the test fails naming the user.
    if (Login(userName, password) != 0) throw std::runtime_error("login of " + userName + " refused");
    const Received reply = EnterRoom(roomID);
    if (reply.header.Result != 0) throw std::runtime_error("room entry of " + userName + " refused");
}

Received RawClient::EnterRoom(int32_t roomID) {
    // The room identifier is the whole payload. ReadUntil drops any broadcasts that arrive before
    // the reply.
    Send(cmd::JoinVirtualRoom, Int32Bytes(roomID));
    return ReadUntil(cmd::JoinVirtualRoom);
}

void RawClient::Send(uint16_t commandID, const std::vector<uint8_t>& payload, uint32_t userID) {
    // A userID of 0 means "use my own UID". Only the low 16 bits of RoomIndex are sent. Before
    // login the record is all zeros, so both fields are 0.
    TCommand header = FillCommand(commandID, userID ? userID : record.UID, static_cast<uint16_t>(record.RoomIndex));
    header.DataSize = static_cast<int32_t>(payload.size());
    // Header and payload share one buffer, so a single WriteAll sends the whole command.
    std::vector<uint8_t> bytes(sizeof header + payload.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    // The copy is skipped for an empty payload, whose data() may be null.
    if (!payload.empty()) std::memcpy(bytes.data() + sizeof header, payload.data(), payload.size());
    SendRaw(bytes.data(), bytes.size());
}

void RawClient::SendHeader(TCommand header) { SendRaw(&header, sizeof header); }

void RawClient::SendRaw(const void* bytes, size_t count) { socket_.WriteAll(bytes, count); }

Received RawClient::Read() {
    Received received;
    socket_.ReadExact(&received.header, sizeof received.header);
    const int32_t size = received.header.DataSize;
    // The check runs before resize. Without it, -1 would be cast to an enormous size_t.
    if (size < 0 || size > kSessionDataSizeCap) throw std::runtime_error("server sent an impossible DataSize");
    received.payload.resize(static_cast<size_t>(size));
    // With DataSize 0 only the header is on the wire.
    if (size > 0) socket_.ReadExact(received.payload.data(), received.payload.size());
    return received;
}

Received RawClient::ReadUntil(uint16_t commandID) {
    // This only ends on a match or when Read throws, for example after the read time-out.
    for (;;) {
        Received received = Read();
        if (received.header.CommandID == commandID) return received;
    }
}

std::vector<Received> RawClient::Sync() {
    // The server answers commands in order, so its GetChatStatus reply acts as a barrier behind
    // everything it sent earlier.
    Send(cmd::GetChatStatus);
    std::vector<Received> before;
    for (;;) {
        Received received = Read();
        if (received.header.CommandID == cmd::GetChatStatus) return before;
        before.push_back(std::move(received));
    }
}

bool RawClient::ReadsEndOfStream() {
    // The loop can only end through an exception. Closed and Failed count as end of stream, while
    // any other SocketError kind (such as a time-out) gives false. A runtime_error from an
    // impossible DataSize is not caught here.
    try {
        for (;;) (void)Read();
    } catch (const SocketError& error) {
        return error.kind() == SocketError::Kind::Closed || error.kind() == SocketError::Kind::Failed;
    }
}

} // namespace kovira::test
