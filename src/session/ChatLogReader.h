#pragma once

// The room's chat log as the server sends it: records of the sender's name
// (length and UTF-8 bytes), a command header, and, when the header announces
// a payload, the message header and its text.

#include "protocol/MemoryStream.h"
#include "protocol/TextMessage.h"

#include <functional>
#include <string>

namespace kovira {

struct ChatLogRecord {
    std::string name; // empty: look the sender up
    TextMessage message;
    bool last = false; // the record ends the log
};

// Calls `show` for every record that carries a text, in order. A truncated
// log throws StreamReadError after the records before the cut were shown.
void ReadChatLog(MemoryStream& payload, const std::function<void(const ChatLogRecord&)>& show);

} // namespace kovira
