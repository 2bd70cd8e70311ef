/*
 * Performs the client side of four proxy handshakes on a socket already connected to the proxy.
 * OpenProxyTunnel applies the caller's read timeout, sends the request bytes for the configured
 * kind and reads replies of fixed or bounded size with ReadExact. Any refusal or malformed reply
 * throws ProxyError; on return the next bytes on the socket are the target's.
 * ConnectDirectOrTunnelled chooses between a direct connection and connecting to the proxy
 * followed by the tunnel, and Base64 encodes the HTTP Basic credentials.
 */
#include "ProxyHandshake.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace kovira {

namespace {

using Bytes = std::vector<uint8_t>;

void Send(TcpSocket& socket, const Bytes& bytes) { socket.WriteAll(bytes.data(), bytes.size()); }

template <size_t N>
std::array<uint8_t, N> Receive(TcpSocket& socket) {
    std::array<uint8_t, N> reply{};
    socket.ReadExact(reply.data(), N);
    return reply;
}

// Network byte order: port 443 becomes 0x01 0xBB.
void AppendPort(Bytes& out, uint16_t port) {
    out.push_back(static_cast<uint8_t>(port >> 8));
    out.push_back(static_cast<uint8_t>(port & 0xFF));
}

// Appends the bytes without a terminator; callers add a NUL or a length themselves.
void AppendText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// SOCKS 4 carries an IPv4 address, so the name is resolved here.
std::array<uint8_t, 4> ResolveIPv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        throw ProxyError("cannot resolve " + host + " for a SOCKS 4 proxy");
    // Only the first IPv4 result is used; the list is freed once its address is copied.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
    std::array<uint8_t, 4> address{};
    std::memcpy(address.data(), &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, 4);
    return address;
}

void Socks4(TcpSocket& socket, const ProxySettings& proxy, const std::string& host, uint16_t port, bool remoteName) {
    Bytes request = {4, 1};
    AppendPort(request, port);
    if (remoteName) {
        request.insert(request.end(), {0, 0, 0, 1}); // "the proxy resolves the name that follows"
    } else {
        const auto address = ResolveIPv4(host);
        request.insert(request.end(), address.begin(), address.end());
    }
    // Without authentication the user id is empty, leaving just the NUL.
    AppendText(request, proxy.authenticate ? proxy.userName : std::string());
    request.push_back(0);
    if (remoteName) {
        AppendText(request, host);
        request.push_back(0);
    }
    Send(socket, request);
    const auto reply = Receive<8>(socket);
    // The reply is eight bytes: a zero version byte, then 90 for granted; the rest is read and
    // ignored.
    if (reply[0] != 0) throw ProxyError("unreadable SOCKS 4 reply");
    if (reply[1] != 90) throw ProxyError("the SOCKS 4 proxy refused the connection (code " + std::to_string(reply[1]) + ")");
}

void Socks5Authenticate(TcpSocket& socket, const ProxySettings& proxy) {
    if (proxy.userName.size() > 255 || proxy.password.size() > 255)
        throw ProxyError("SOCKS 5 user names and passwords are at most 255 bytes");
    // Sub-negotiation version 1 with one-byte lengths, which is why both fields are capped at 255.
    Bytes request = {1, static_cast<uint8_t>(proxy.userName.size())};
    AppendText(request, proxy.userName);
    request.push_back(static_cast<uint8_t>(proxy.password.size()));
    AppendText(request, proxy.password);
    Send(socket, request);
    const auto reply = Receive<2>(socket);
    // Only the status byte is checked; zero means accepted.
    if (reply[1] != 0) throw ProxyError("the SOCKS 5 proxy did not accept the user name and password");
}

// The bound address after a connect reply must be consumed, or it would be read as the target's
// first bytes. Types 1 and 4 have fixed IPv4 and IPv6 sizes, type 3 is a length byte then a name,
// and two more bytes carry the port, so a name of length 11 means 13 more bytes.
void Socks5SkipBoundAddress(TcpSocket& socket, uint8_t addressType) {
    size_t length;
    switch (addressType) {
    case 1: length = 4; break;
    case 4: length = 16; break;
    case 3: length = Receive<1>(socket)[0]; break;
    default: throw ProxyError("unreadable SOCKS 5 reply");
    }
    std::vector<uint8_t> skipped(length + 2);
    socket.ReadExact(skipped.data(), skipped.size());
}

void Socks5(TcpSocket& socket, const ProxySettings& proxy, const std::string& host, uint16_t port) {
    // Offers no authentication (0) alone, or user and password (2) as well when authenticating.
    if (proxy.authenticate) Send(socket, {5, 2, 0, 2});
    else Send(socket, {5, 1, 0});
    const auto method = Receive<2>(socket);
    if (method[0] != 5) throw ProxyError("unreadable SOCKS 5 reply");
    // Method 2 is accepted only when it was offered; any other answer but 0, including 2 when not
    // offered, ends the handshake.
    if (method[1] == 2 && proxy.authenticate) Socks5Authenticate(socket, proxy);
    else if (method[1] != 0) throw ProxyError("the SOCKS 5 proxy accepts none of our authentication methods");

    // Version 5, command 1 (connect), a reserved zero, then the address type.
    Bytes request = {5, 1, 0};
    in_addr v4{};
    in6_addr v6{};
    // Literal addresses go as 4 or 16 bytes; only names are sent for the proxy to resolve,
    // prefixed by their length.
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        request.push_back(1);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v4);
        request.insert(request.end(), bytes, bytes + 4);
    } else if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        request.push_back(4);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v6);
        request.insert(request.end(), bytes, bytes + 16);
    } else {
        if (host.size() > 255) throw ProxyError("host name too long for SOCKS 5");
        request.push_back(3);
        request.push_back(static_cast<uint8_t>(host.size()));
        AppendText(request, host);
    }
    AppendPort(request, port);
    Send(socket, request);
    // Version, status, reserved byte and address type; the bound address itself follows.
    const auto reply = Receive<4>(socket);
    if (reply[0] != 5) throw ProxyError("unreadable SOCKS 5 reply");
    if (reply[1] != 0) throw ProxyError("the SOCKS 5 proxy refused the connection (code " + std::to_string(reply[1]) + ")");
    Socks5SkipBoundAddress(socket, reply[3]);
}

// Reads the proxy's answer up to the blank line that ends its headers.
std::string ReadHttpHead(TcpSocket& socket) {
    // Reading one byte at a time leaves everything after the blank line in the socket, where the
    // tunnelled data begins; a head over 16 KiB is rejected.
    constexpr size_t kLimit = 16 * 1024;
    std::string head;
    while (head.size() < kLimit) {
        char c;
        socket.ReadExact(&c, 1);
        head += c;
        if (head.ends_with("\r\n\r\n") || head.ends_with("\n\n")) return head;
    }
    throw ProxyError("unreadable HTTP proxy reply");
}

void HttpConnect(TcpSocket& socket, const ProxySettings& proxy, const std::string& host, uint16_t port) {
    // A carriage return, line feed or space in the host would end the request line or add header
    // lines, so such names are refused.
    for (char c : host)
        if (c == '\r' || c == '\n' || c == ' ') throw ProxyError("invalid host name");
    // IPv6 literals are bracketed: ::1 with port 443 gives [::1]:443.
    const std::string authority =
        (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
    std::string request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (proxy.authenticate) request += "Proxy-Authorization: Basic " + Base64(proxy.userName + ":" + proxy.password) + "\r\n";
    request += "\r\n";
    socket.WriteAll(request.data(), request.size());

    const std::string head = ReadHttpHead(socket);
    // "HTTP/1.x 200 ..."
    const size_t space = head.find(' ');
    // The check guarantees three characters after the first space, which are taken as the status;
    // "HTTP/1.1 200 Connection established" gives 200.
    if (!head.starts_with("HTTP/") || space == std::string::npos || head.size() < space + 4)
        throw ProxyError("unreadable HTTP proxy reply");
    const std::string status = head.substr(space + 1, 3);
    if (status != "200") throw ProxyError("the HTTP proxy refused the tunnel (status " + status + ")");
}

} // namespace

std::string Base64(const std::string& bytes) {
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Each full group of three bytes becomes four characters: "a:b" is 0x613A62, split into 24,
    // 19, 41 and 34, giving YTpi.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
    }
    // One leftover byte gives two characters and "==", two give three and "="; "a" alone encodes
    // as YQ==.
    if (i + 1 == bytes.size()) {
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

void OpenProxyTunnel(TcpSocket& socket, const ProxySettings& proxy, const std::string& targetHost,
                     uint16_t targetPort, std::chrono::milliseconds timeout) {
    // The handshake uses the caller's timeout; the socket's earlier timeout is put back once the
    // tunnel is open.
    const auto previous = socket.ReadTimeout();
    socket.SetReadTimeout(timeout);
    switch (proxy.kind) {
    case svSocks4: Socks4(socket, proxy, targetHost, targetPort, false); break;
    case svSocks4A: Socks4(socket, proxy, targetHost, targetPort, true); break;
    case svSocks5: Socks5(socket, proxy, targetHost, targetPort); break;
    case pkHttpConnect: HttpConnect(socket, proxy, targetHost, targetPort); break;
    // svNoSocks, or any number outside the enum, ends here.
    default: throw ProxyError("unknown proxy kind " + std::to_string(proxy.kind));
    }
    socket.SetReadTimeout(previous);
}

void ConnectDirectOrTunnelled(TcpSocket& socket, const ProxySettings& proxy, const std::string& targetHost,
                              uint16_t targetPort, std::chrono::milliseconds timeout) {
    // Inactive means proxy use is off or the proxy host is empty; the target is then reached
    // directly with the same timeout.
    if (!proxy.Active()) {
        socket.Connect(targetHost, targetPort, timeout);
        return;
    }
    // The timeout bounds both the connect to the proxy and each handshake reply.
    socket.Connect(proxy.host, proxy.port, timeout);
    OpenProxyTunnel(socket, proxy, targetHost, targetPort, timeout);
}

} // namespace kovira
