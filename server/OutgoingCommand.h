#pragma once

// Commands the server sends, encoded once and shared: a fan-out to a hundred
// members queues one buffer a hundred times instead of copying it.

#include "protocol/Command.h"
#include "protocol/MemoryStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kovira::server {

using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

// A header stamped now; a reply repeats the request's identifier.
TCommand ServerHeader(uint16_t commandID, uint32_t userID, uint16_t roomIndex, uint16_t result = 0);

// Header and payload back to back; DataSize is set from the payload.
SharedBytes EncodeCommand(TCommand header, std::span<const uint8_t> payload = {});
SharedBytes EncodeCommand(TCommand header, const MemoryStream& payload);

} // namespace kovira::server
