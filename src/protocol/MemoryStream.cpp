/*
 * Implements the checked reads, skips and seeks and the growing writes of MemoryStream over a byte
 * vector.
 */
#include "MemoryStream.h"

#include <cstring>
#include <string>

namespace kovira {

MemoryStream::MemoryStream(const void* bytes, size_t count)
    : data_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count) {}

void MemoryStream::Read(void* target, size_t count) {
    // The check precedes both the copy and the position update, so a failed read consumes nothing.
    if (count > Remaining())
        throw StreamReadError("read of " + std::to_string(count) + " bytes with " +
                              std::to_string(Remaining()) + " left");
    // Skipping memcpy for zero bytes lets a null target be passed with count 0.
    if (count > 0) std::memcpy(target, data_.data() + position_, count);
    position_ += count;
}

void MemoryStream::Skip(size_t count) {
    if (count > Remaining())
        throw StreamReadError("skip of " + std::to_string(count) + " bytes with " +
                              std::to_string(Remaining()) + " left");
    position_ += count;
}

void MemoryStream::Write(const void* source, size_t count) {
    if (count == 0) return;
    // Writing before the end overwrites existing bytes and grows the vector only by the part that
    // extends past it.
    if (position_ + count > data_.size()) data_.resize(position_ + count);
    std::memcpy(data_.data() + position_, source, count);
    position_ += count;
}

void MemoryStream::Seek(size_t position) {
    if (position > data_.size()) throw StreamReadError("seek past the end of the stream");
    position_ = position;
}

} // namespace kovira
