/*
 * Builds the byte buffers the server sends. ServerHeader fills a header with a result code, and
 * EncodeCommand puts that header's raw bytes and the payload into one shared, read-only vector
 * that many peers can queue.
 */
#include "OutgoingCommand.h"

#include <cstring>

namespace kovira::server {

TCommand ServerHeader(uint16_t commandID, uint32_t userID, uint16_t roomIndex, uint16_t result) {
    TCommand header = FillCommand(commandID, userID, roomIndex);
    header.Result = result;
    return header;
}

SharedBytes EncodeCommand(TCommand header, std::span<const uint8_t> payload) {
    // The header is taken by value, so setting DataSize here leaves the caller's copy unchanged.
    header.DataSize = static_cast<int32_t>(payload.size());
    auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof header + payload.size());
    std::memcpy(bytes->data(), &header, sizeof header);
    // An empty payload is skipped, so memcpy never gets the data pointer of an empty span.
    if (!payload.empty()) std::memcpy(bytes->data() + sizeof header, payload.data(), payload.size());
    return bytes;
}

SharedBytes EncodeCommand(TCommand header, const MemoryStream& payload) { return EncodeCommand(header, payload.View()); }

} // namespace kovira::server
