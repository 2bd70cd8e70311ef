/*
 * Keeps a room's public chat as a deque of ready-made records with a running byte total. Append
 * evicts from the front to stay within the limit, and Tail hands back the newest records that fit
 * a client's request.
 */
#include "ChatLog.h"

#include "protocol/PayloadStream.h"

namespace kovira::server {

void ChatLog::Append(const std::string& senderName, const TCommand& header, std::span<const uint8_t> payload) {
    MemoryStream record;
    WriteInt32(record, static_cast<int32_t>(senderName.size()));
    record.Write(senderName.data(), senderName.size());
    TCommand stored = header;
    stored.DataSize = static_cast<int32_t>(payload.size());
    WriteRecord(record, stored);
    record.Write(payload.data(), payload.size());
    bytes_ += record.Size();
    records_.push_back(record.TakeBytes());
    // A single record larger than the limit evicts every older one and then itself, leaving the
    // log empty.
    while (bytes_ > maxBytes_ && !records_.empty()) {
        bytes_ -= records_.front().size();
        records_.pop_front();
    }
}

std::vector<uint8_t> ChatLog::Tail(size_t limit) const {
    size_t total = 0;
    auto first = records_.end();
    // Walks back from the newest record and stops at the first that does not fit, so the result is
    // contiguous. Example: records of 100, 200 and 300 bytes with a limit of 550 give the last
    // two, 500 bytes.
    while (first != records_.begin() && total + std::prev(first)->size() <= limit) {
        --first;
        total += first->size();
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(total);
    for (auto it = first; it != records_.end(); ++it) bytes.insert(bytes.end(), it->begin(), it->end());
    return bytes;
}

void ChatLog::Clear() {
    records_.clear();
    bytes_ = 0;
}

} // namespace kovira::server
