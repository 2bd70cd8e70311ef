#pragma once

#include "Records.h"
#include "TcpSocket.h"

#include <chrono>
#include <cstdint>

namespace kovira {

// The byte that tells the server what a new connection is for.
enum ConnectionType : uint8_t { ctSession = 250, ctVoice = 251, ctVideo = 252, ctFile = 253 };

constexpr const char* kClientVersion = "8.0";
constexpr const char* kClientVersionDate = "Mar-01-2014";
constexpr std::chrono::milliseconds kVersionExchangeTimeout{10000};

// The opening of every connection: our version goes out, the server's reply
// header comes back (with its version when it has a payload), and on success
// the connection type follows. versionInfo ends up holding the server's
// version, or "unknown" when the reply carried none. Returns the reply's
// result code, or 33 when the exchange fails or times out.
int CheckVersion(TcpSocket& socket, TVersionInfo& versionInfo, uint8_t connectionType,
                 std::chrono::milliseconds timeout = kVersionExchangeTimeout);

} // namespace kovira
