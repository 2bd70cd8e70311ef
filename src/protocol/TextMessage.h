#pragma once

#include "MemoryStream.h"
#include "Records.h"

#include <string>
#include <string_view>
#include <vector>

namespace kovira {

// Message types of chat texts.
constexpr uint16_t kMessageTypeChat = 0;
constexpr uint16_t kMessageTypeSessionNote = 5;

// The longest text a message can carry: MessageSize counts the UTF-16 units
// plus the terminator, two bytes each, in 16 bits.
constexpr size_t kMaxTextMessageUnits = 0xFFFF / 2 - 1;

struct TextMessage {
    uint32_t fromID = 0;
    uint32_t toID = 0; // 0: everybody
    uint16_t roomIndex = 0;
    uint16_t messageType = kMessageTypeChat;
    std::string text; // UTF-8
};

// Chat and session notes travel as one command, the other types as another.
uint16_t TextMessageCommandID(uint16_t messageType);

// The payload: the 18-byte header, the UTF-16LE text with its terminating
// zero, one pad byte. A text too long for MessageSize is cut on a character
// boundary.
std::vector<uint8_t> EncodeTextMessage(const TextMessage& message);

// Reads a payload written as above. The pad byte is optional and an odd
// MessageSize loses its last byte; a text shorter than MessageSize fails.
TextMessage DecodeTextMessage(MemoryStream& payload);

} // namespace kovira
