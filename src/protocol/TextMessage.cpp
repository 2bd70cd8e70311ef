/*
 * Converts TextMessage records to and from command payloads. EncodeTextMessage turns the UTF-8
 * text into UTF-16 units, caps their number and appends a zero unit. It then writes the header,
 * the units and one pad byte. DecodeTextMessage reads the same layout back and keeps the text up
 * to its first zero unit.
 */
#include "TextMessage.h"

#include "CommandIds.h"
#include "PayloadStream.h"
#include "TextEncoding.h"

namespace kovira {

// Types 0 and 5 map to cmd::TextMessage, every other type to cmd::TextMessageOther.
uint16_t TextMessageCommandID(uint16_t messageType) {
    return messageType == kMessageTypeChat || messageType == kMessageTypeSessionNote ? cmd::TextMessage
                                                                                     : cmd::TextMessageOther;
}

std::vector<uint8_t> EncodeTextMessage(const TextMessage& message) {
    std::u16string units = Utf8ToUtf16(message.text);
    if (units.size() > kMaxTextMessageUnits) {
        size_t keep = kMaxTextMessageUnits;
        // Cap example: 40000 units keep 32766, or 32765 when unit 32765 is a high surrogate; with
        // the terminator, MessageSize is then at most 65534.
        if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep; // don't split a surrogate pair
        units.resize(keep);
    }
    units.push_back(u'\0');

    TTextMessageHeader header{};
    header.FromID = message.fromID;
    header.ToID = message.toID;
    header.RoomIndex = message.roomIndex;
    header.MessageType = message.messageType;
    header.MessageSize = static_cast<uint16_t>(units.size() * 2);
    header.TheMessage = 0;

    MemoryStream stream;
    WriteRecord(stream, header);
    for (char16_t unit : units) WriteUInt16(stream, unit);
    WriteByteValue(stream, 0);
    return stream.TakeBytes();
}

TextMessage DecodeTextMessage(MemoryStream& payload) {
    const auto header = ReadRecord<TTextMessageHeader>(payload);
    TextMessage message;
    message.fromID = header.FromID;
    message.toID = header.ToID;
    message.roomIndex = header.RoomIndex;
    message.messageType = header.MessageType;

    const size_t size = header.MessageSize;
    if (size > payload.Remaining()) throw StreamReadError("chat text longer than its payload");
    std::u16string units(size / 2, u'\0');
    for (auto& unit : units) unit = ReadUInt16(payload);
    // An odd MessageSize leaves one byte after the last whole unit; it is skipped, not decoded.
    payload.Skip(size % 2);
    if (payload.Remaining() > 0) payload.Skip(1); // pad byte

    // The text ends at its terminator; anything after it is not part of it.
    const size_t end = units.find(u'\0');
    if (end != std::u16string::npos) units.resize(end);
    message.text = Utf16ToUtf8(units);
    return message;
}

} // namespace kovira
