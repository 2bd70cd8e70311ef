/*
 * Walks a chat log payload record by record, decodes each text with DecodeTextMessage and passes
 * it to a callback.
 */
#include "ChatLogReader.h"

#include "protocol/Command.h"
#include "protocol/PayloadStream.h"
#include "protocol/TextEncoding.h"

namespace kovira {

namespace {

std::string ReadName(MemoryStream& payload) {
    const int32_t length = ReadInt32(payload);
    // A zero or negative length yields an empty name, which the display side replaces by a
    // look-up.
    if (length <= 0) return {};
    if (static_cast<size_t>(length) > payload.Remaining()) throw StreamReadError("chat log name past the end");
    std::string name(static_cast<size_t>(length), '\0');
    payload.Read(name.data(), name.size());
    return SanitizeUtf8(name);
}

} // namespace

void ReadChatLog(MemoryStream& payload, const std::function<void(const ChatLogRecord&)>& show) {
    while (payload.Remaining() > 0) {
        ChatLogRecord record;
        record.name = ReadName(payload);
        const auto header = ReadRecord<TCommand>(payload);
        if (header.DataSize < 1) continue;
        const size_t start = payload.Position();
        const auto message = ReadRecord<TTextMessageHeader>(payload);
        if (message.MessageSize == 0) continue;
        payload.Skip(message.MessageSize + 1u); // the text and its pad byte
        // The sub-stream spans from the message header to past the pad byte, so the decoder sees
        // exactly one record; last, set when nothing follows, serves as the scroll flag.
        MemoryStream text(payload.Bytes().data() + start, payload.Position() - start);
        record.message = DecodeTextMessage(text);
        record.last = payload.Remaining() == 0;
        show(record);
    }
}

} // namespace kovira
