#pragma once

#include "DateTime.h"
#include "MemoryStream.h"

#include <cstddef>
#include <cstdint>

namespace kovira {

#pragma pack(push, 1)
// The header in front of every command on every connection.
struct TCommand {
    uint16_t CommandID;
    uint32_t UserID;
    uint16_t RoomIndex;
    TDateTime TimeStamp;
    int32_t DataSize; // payload bytes that follow
    uint16_t Result;  // 0 or a result code
};
#pragma pack(pop)

static_assert(sizeof(TCommand) == 22);

constexpr size_t kCommandHeaderSize = sizeof(TCommand);

// A header for commandID from userID in roomIndex, stamped with the local time,
// with no payload and result 0.
TCommand FillCommand(uint16_t commandID, uint32_t userID, uint16_t roomIndex);

// The 22 header bytes followed by `length` payload bytes, positioned at 0.
MemoryStream BuildCommandStream(const TCommand& header, const void* payload, size_t length);

// Whether a received DataSize can be read: not negative and within the cap of
// the connection it arrived on.
constexpr bool IsAcceptableDataSize(int32_t dataSize, int32_t cap) { return dataSize >= 0 && dataSize <= cap; }

// The cap on the session connection; anything larger is treated as a broken stream.
constexpr int32_t kSessionDataSizeCap = 64 * 1024 * 1024;

} // namespace kovira
