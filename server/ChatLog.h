#pragma once

// A room's chat log: the public messages said in the room, each stored as
// the record that late joiners receive (sender's name length and name, the
// command header, the message payload). Old records go first once the log
// outgrows its limit, so a busy room cannot grow the server without bound.

#include "protocol/Command.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace kovira::server {

class ChatLog {
public:
    explicit ChatLog(size_t maxBytes = 256 * 1024) : maxBytes_(maxBytes) {}

    void Append(const std::string& senderName, const TCommand& header, std::span<const uint8_t> payload);
    // The newest whole records that fit in `limit` bytes, oldest first.
    std::vector<uint8_t> Tail(size_t limit) const;
    void Clear();
    size_t Bytes() const { return bytes_; }
    size_t Count() const { return records_.size(); }

private:
    size_t maxBytes_;
    size_t bytes_ = 0;
    std::deque<std::vector<uint8_t>> records_;
};

} // namespace kovira::server
