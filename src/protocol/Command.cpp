/*
 * Builds command headers and the byte stream that carries a header followed by its payload.
 */
#include "Command.h"

namespace kovira {

TCommand FillCommand(uint16_t commandID, uint32_t userID, uint16_t roomIndex) {
    TCommand header{};
    header.CommandID = commandID;
    header.UserID = userID;
    header.RoomIndex = roomIndex;
    header.TimeStamp = NowLocal();
    header.DataSize = 0;
    header.Result = 0;
    return header;
}

MemoryStream BuildCommandStream(const TCommand& header, const void* payload, size_t length) {
    MemoryStream stream;
    stream.Write(&header, sizeof header);
    // DataSize stays as the header holds it and is not derived from length; with length 0 nothing
    // is written.
    stream.Write(payload, length);
    stream.Seek(0);
    return stream;
}

} // namespace kovira
