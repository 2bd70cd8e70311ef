#include "VersionExchange.h"

#include "Command.h"
#include "ResultMessages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kovira {

namespace {

// A version reply is one record; anything much larger is not a version reply.
constexpr int32_t kMaxVersionReply = 64 * 1024;

int Exchange(TcpSocket& socket, TVersionInfo& versionInfo, uint8_t connectionType) {
    versionInfo.Version.SetText(kClientVersion);
    versionInfo.Date.SetText(kClientVersionDate);
    socket.WriteAll(&versionInfo, sizeof versionInfo);

    TCommand reply{};
    socket.ReadExact(&reply, sizeof reply);
    if (reply.DataSize > 0) {
        if (reply.DataSize > kMaxVersionReply) return rc::OperationFailed;
        // Read the whole payload so the stream stays in step even when the
        // server sends more or less than one record.
        std::vector<uint8_t> payload(static_cast<size_t>(reply.DataSize));
        socket.ReadExact(payload.data(), payload.size());
        TVersionInfo server{};
        std::memcpy(&server, payload.data(), std::min(payload.size(), sizeof server));
        versionInfo = server;
    } else {
        versionInfo.Version.SetText("unknown");
    }
    if (reply.Result == 0) socket.WriteAll(&connectionType, 1);
    return reply.Result;
}

} // namespace

int CheckVersion(TcpSocket& socket, TVersionInfo& versionInfo, uint8_t connectionType,
                 std::chrono::milliseconds timeout) {
    socket.SetReadTimeout(timeout);
    int result;
    try {
        result = Exchange(socket, versionInfo, connectionType);
    } catch (const std::exception&) {
        result = rc::OperationFailed;
    }
    // Back to blocking reads without limit, as every connection runs after its opening.
    socket.SetReadTimeout(std::chrono::milliseconds{0});
    return result;
}

} // namespace kovira
