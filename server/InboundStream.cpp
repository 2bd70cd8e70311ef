/*
 * Keeps received bytes in one vector with a read offset. Append adds at the end, TakeRecord and
 * TakeCommand copy from the offset, and Consume advances it and compacts the vector.
 */
#include "InboundStream.h"

#include <cstring>

namespace kovira::server {

void InboundStream::Append(const uint8_t* bytes, size_t count) {
    buffer_.insert(buffer_.end(), bytes, bytes + count);
}

bool InboundStream::TakeRecord(void* target, size_t size) {
    if (Buffered() < size) return false;
    std::memcpy(target, buffer_.data() + start_, size);
    Consume(size);
    return true;
}

InboundStream::Status InboundStream::TakeCommand(ReceivedCommand& command) {
    if (Buffered() < kCommandHeaderSize) return Status::NeedMore;
    TCommand header;
    std::memcpy(&header, buffer_.data() + start_, sizeof header);
    const int32_t dataSize = header.DataSize;
    // Checked before the length test, so a bad DataSize yields Broken at once instead of NeedMore.
    if (!IsAcceptableDataSize(dataSize, cap_)) return Status::Broken;
    const size_t total = kCommandHeaderSize + static_cast<size_t>(dataSize);
    if (Buffered() < total) return Status::NeedMore;
    const uint8_t* payload = buffer_.data() + start_ + kCommandHeaderSize;
    command.header = header;
    command.payload.assign(payload, payload + dataSize);
    Consume(total);
    return Status::Ready;
}

void InboundStream::Consume(size_t count) {
    start_ += count;
    // Drop used bytes once they are the larger part, so the buffer stays the
    // size of what is pending and copying stays linear overall.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
}

} // namespace kovira::server
