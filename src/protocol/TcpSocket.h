#pragma once

#include "MemoryStream.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace kovira {

// A closed, broken or timed-out connection.
class SocketError : public std::runtime_error {
public:
    enum class Kind { Closed, TimedOut, Failed };
    SocketError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// A blocking TCP connection. Reads wait at most the read time-out (0: no
// limit). Shutdown() may be called from any thread to end a blocked read;
// Close() belongs to the owner once no other thread uses the socket.
class TcpSocket {
public:
    TcpSocket() = default;
    explicit TcpSocket(int fd) : fd_(fd) {}
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Resolves host (a name, an IPv4 or an IPv6 address) and connects to the
    // first address that answers within the time-out; throws SocketError.
    void Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);
    bool IsOpen() const { return fd_.load() >= 0; }
    int Handle() const { return fd_.load(); }

    void SetReadTimeout(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }
    std::chrono::milliseconds ReadTimeout() const { return readTimeout_; }
    void SetNoDelay(bool on);

    void ReadExact(void* buffer, size_t count);
    void WriteAll(const void* buffer, size_t count);

    // Ends the connection in both directions without giving up the
    // descriptor, so a thread blocked in ReadExact or Connect returns at once.
    void Shutdown();
    void Close();

    // Two connected sockets in this process (a local stream pair).
    static std::pair<TcpSocket, TcpSocket> Pair();

private:
    // Guards giving up and replacing the descriptor against Shutdown from
    // another thread, which may also abort a connect in progress.
    std::mutex lifecycle_;
    std::atomic<int> fd_{-1};
    std::chrono::milliseconds readTimeout_{0};
};

// Reads exactly count bytes; does nothing when there is no open socket.
// A closed or broken connection, or the read time-out, throws SocketError.
void ReadExact(TcpSocket* socket, void* buffer, size_t count);
// Writes count bytes. Failures never reach the caller as exceptions: the
// result says whether everything was written.
bool WriteRaw(TcpSocket* socket, const void* buffer, size_t count);
// Reads exactly count bytes and appends them at the stream's end. Memory
// grows with what actually arrives, not with what the peer announced.
void ReadToStream(TcpSocket* socket, MemoryStream& stream, size_t count);

} // namespace kovira
