#pragma once

// The bytes a connection has received and not yet used, cut into what the
// protocol expects next: fixed records during the opening, then commands
// (header plus DataSize payload bytes). Knows nothing of sockets, so the
// fuzz target can feed it anything.

#include "protocol/Command.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovira::server {

struct ReceivedCommand {
    TCommand header{};
    std::vector<uint8_t> payload;
};

// Audio packets are small; a voice connection announcing more is broken.
constexpr int32_t kVoiceDataSizeCap = 16 * 1024;

class InboundStream {
public:
    enum class Status { NeedMore, Ready, Broken };

    explicit InboundStream(int32_t dataSizeCap = kSessionDataSizeCap) : cap_(dataSizeCap) {}
    void SetDataSizeCap(int32_t cap) { cap_ = cap; }

    void Append(const uint8_t* bytes, size_t count);
    size_t Buffered() const { return buffer_.size() - start_; }

    // Copies the next `size` bytes into target when that many have arrived.
    bool TakeRecord(void* target, size_t size);
    // Ready: `command` holds the next whole command. NeedMore: wait for bytes.
    // Broken: a DataSize below zero or above the cap; the stream cannot be
    // resynchronised and the connection must end.
    Status TakeCommand(ReceivedCommand& command);

private:
    void Consume(size_t count);

    int32_t cap_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0; // bytes before this are used up
};

} // namespace kovira::server
