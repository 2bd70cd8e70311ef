#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace kovira {

// Raised when a reader asks for more bytes than the stream still holds.
// Payloads come from peers, so this is an ordinary outcome, not a bug.
class StreamReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A growable byte buffer with a read/write position, the unit in which
// commands are built and payloads are parsed.
class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
    MemoryStream(const void* bytes, size_t count);

    // Copies exactly count bytes from the current position, or throws
    // StreamReadError and leaves the position unchanged.
    void Read(void* target, size_t count);
    // Moves past count bytes, with the same checks as Read.
    void Skip(size_t count);
    // Writes at the current position, growing the stream when needed.
    void Write(const void* source, size_t count);

    size_t Position() const { return position_; }
    void Seek(size_t position);
    size_t Size() const { return data_.size(); }
    size_t Remaining() const { return data_.size() - position_; }

    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t> TakeBytes() { position_ = 0; return std::move(data_); }
    std::span<const uint8_t> View() const { return data_; }

private:
    std::vector<uint8_t> data_;
    size_t position_ = 0;
};

} // namespace kovira
