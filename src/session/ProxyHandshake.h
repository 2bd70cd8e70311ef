#pragma once

// Tunnels through SOCKS 4, 4A, 5 and HTTP CONNECT proxies, spoken on a socket
// already connected to the proxy.

#include "protocol/TcpSocket.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kovira {

// The kinds, numbered as the settings store them.
enum TProxyKind : int32_t { svNoSocks = 0, svSocks4 = 1, svSocks4A = 2, svSocks5 = 3, pkHttpConnect = 4 };

struct ProxySettings {
    bool useProxy = false;
    int32_t kind = svNoSocks;
    std::string host;
    uint16_t port = 0;
    bool authenticate = false;
    std::string userName;
    std::string password;

    bool Active() const { return useProxy && !host.empty(); }
};

class ProxyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Asks the proxy for a tunnel to targetHost:targetPort; throws ProxyError
// when the proxy refuses or answers something unreadable, SocketError when
// the connection fails. Each reply must arrive within `timeout`.
void OpenProxyTunnel(TcpSocket& socket, const ProxySettings& proxy, const std::string& targetHost,
                     uint16_t targetPort, std::chrono::milliseconds timeout);

// Connects to targetHost:targetPort, through a tunnel when the proxy is active.
void ConnectDirectOrTunnelled(TcpSocket& socket, const ProxySettings& proxy, const std::string& targetHost,
                              uint16_t targetPort, std::chrono::milliseconds timeout);

// "user:password" in base64, as HTTP Basic credentials carry it.
std::string Base64(const std::string& bytes);

} // namespace kovira
