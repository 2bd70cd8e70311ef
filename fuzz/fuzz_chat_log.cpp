// The room's chat log as a client reads it from the server.
#include "session/ChatLogReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kovira::MemoryStream payload(data, size);
    size_t shown = 0;
    try {
        kovira::ReadChatLog(payload, [&](const kovira::ChatLogRecord& record) { shown += record.message.text.size(); });
    } catch (const kovira::StreamReadError&) {
    }
    return shown > size ? 1 : 0;
}
