#pragma once

// A client that speaks the protocol byte by byte, built from the protocol
// core only, so the tests see exactly what the server sends.

#include "protocol/Command.h"
#include "protocol/Records.h"
#include "protocol/TcpSocket.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kovira::test {

struct Received {
    TCommand header{};
    std::vector<uint8_t> payload;

    template <typename Record>
    Record RecordAt(size_t offset) const; // throws when the payload is too short
};

class RawClient {
public:
    // Connects and runs the version exchange as the given connection type.
    explicit RawClient(uint16_t port, uint8_t connectionType = 250);

    // The login exchange; returns the result code. On success record holds
    // the server's TClientRecord.
    uint16_t Login(const std::string& userName, const std::string& password);
    // Login that must succeed, then room entry that must succeed.
    void LoginAndEnter(const std::string& userName, const std::string& password, int32_t roomID);
    // Sends room entry; returns the reply.
    Received EnterRoom(int32_t roomID);

    void Send(uint16_t commandID, const std::vector<uint8_t>& payload = {}, uint32_t userID = 0);
    void SendHeader(TCommand header); // exactly as given, DataSize included
    void SendRaw(const void* bytes, size_t count);

    // The next command; fails the test when none arrives within the time-out.
    Received Read();
    // Reads until a command with this identifier arrives; what comes before is dropped.
    Received ReadUntil(uint16_t commandID);
    // Asks for the chat status and waits for the answer: everything the
    // server sent to this client before it handled the question comes first.
    std::vector<Received> Sync();
    // Whether the server has closed the connection (after anything still unread).
    bool ReadsEndOfStream();

    TcpSocket& Socket() { return socket_; }
    int VersionResult() const { return versionResult_; }
    uint32_t Uid() const { return record.UID; }

    TClientRecord record{};

private:
    TcpSocket socket_;
    int versionResult_ = -1;
};

template <typename Record>
Record Received::RecordAt(size_t offset) const {
    if (offset + sizeof(Record) > payload.size()) throw std::runtime_error("payload too short for the record");
    Record record;
    std::memcpy(&record, payload.data() + offset, sizeof record);
    return record;
}

std::vector<uint8_t> Int32Bytes(int32_t value);

} // namespace kovira::test
