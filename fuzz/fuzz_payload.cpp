// Every reader of untrusted payload bytes in the protocol core. The first
// byte picks the reader; the rest is the payload.
#include "protocol/ClientSystemRecord.h"
#include "protocol/Command.h"
#include "protocol/PayloadStream.h"
#include "protocol/Records.h"
#include "protocol/TextMessage.h"
#include "protocol/VersionExchange.h"

#include <cstdint>
#include <cstring>

using namespace kovira;

namespace {

template <typename Record>
void ReadAllRecords(MemoryStream& stream) {
    while (stream.Remaining() >= sizeof(Record)) {
        auto record = ReadRecord<Record>(stream);
        // Touch every text field path the client uses on received records.
        if constexpr (requires { record.FullName; }) (void)record.FullName.Text();
        if constexpr (requires { record.UserName; }) (void)record.UserName.Text();
        if constexpr (requires { record.Name; }) (void)record.Name.Text();
        if constexpr (requires { record.Text; }) (void)record.Text.Text();
        if constexpr (std::is_same_v<Record, TClientInfo>) NormalizeClientInfo(record);
    }
}

void VersionReply(const uint8_t* data, size_t size) {
    if (size > 4096) return; // must fit the socket buffer before the exchange reads it
    auto [client, server] = TcpSocket::Pair();
    server.WriteAll(data, size);
    server.Shutdown();
    TVersionInfo info{};
    (void)CheckVersion(client, info, ctSession, std::chrono::milliseconds{1000});
    (void)info.Version.Text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    MemoryStream stream(data + 1, size - 1);
    try {
        switch (selector % 12) {
        case 0: ReadAllRecords<TClientInfo>(stream); break;
        case 1: ReadAllRecords<TClientRecord>(stream); break;
        case 2: ReadAllRecords<TRoomHeader>(stream); break;
        case 3: ReadAllRecords<TClientStatusPacket>(stream); break;
        case 4: ReadAllRecords<TPingPacket>(stream); break;
        case 5: (void)DecodeTextMessage(stream); break;
        case 6:
            while (stream.Remaining() > 0) (void)ReadUTF8String(stream);
            break;
        case 7:
            while (stream.Remaining() > 0) (void)ReadImageBlock(stream);
            break;
        case 8:
            while (stream.Remaining() > 0) (void)ReadFontBlock(stream);
            break;
        case 9: (void)ReadClientSystemRecord(stream); break;
        case 10: {
            const auto header = ReadRecord<TCommand>(stream);
            if (IsAcceptableDataSize(header.DataSize, kSessionDataSizeCap) &&
                static_cast<size_t>(header.DataSize) <= stream.Remaining())
                stream.Skip(static_cast<size_t>(header.DataSize));
            break;
        }
        case 11: VersionReply(data + 1, size - 1); break;
        }
    } catch (const StreamReadError&) {
        // Short and malformed payloads end here, as they do in the dispatcher.
    }
    return 0;
}
