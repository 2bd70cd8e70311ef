/*
 * Wraps a POSIX stream socket descriptor in blocking reads and writes that move an exact byte
 * count. Connect resolves the host and tries each address in turn with a non-blocking connect
 * bounded by the time-out, then switches the descriptor back to blocking mode. ReadExact and
 * WriteAll loop over recv and send until the whole count has moved, retry on EINTR and report
 * everything else as SocketError. The descriptor sits in an atomic guarded by lifecycle_, so
 * Shutdown from another thread can interrupt Connect or a blocked read, while Close releases the
 * descriptor. The free functions adapt pointer-holding callers, each with its own error style.
 */
#include "TcpSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace kovira {

namespace {

using Clock = std::chrono::steady_clock;

// std::strerror reads errno, so callers must set errno just before calling; Connect, for example,
// restores lastError first.
[[noreturn]] void ThrowErrno(const std::string& what) {
    throw SocketError(SocketError::Kind::Failed, what + ": " + std::strerror(errno));
}

// Waits until fd is ready for `events` or the deadline passes; a zero
// timeout waits without limit. Returns false on time-out.
bool WaitFor(int fd, short events, Clock::time_point deadline, bool limited) {
    // The loop recomputes the time left after each EINTR, so an interrupted poll never stretches
    // past the deadline.
    for (;;) {
        int wait = -1;
        if (limited) {
            // Rounding up keeps a remainder below 1 ms from becoming 0, which would report a
            // time-out early; 0.4 ms left waits 1 ms. The clamp fits the value into poll's int
            // argument.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            wait = static_cast<int>(std::min<long long>(left, INT32_MAX));
        }
        pollfd pfd{fd, events, 0};
        const int ready = ::poll(&pfd, 1, wait);
        // poll also reports errors and hang-ups as readiness, so true only means the caller's next
        // call will not block; that call reveals any failure.
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) ThrowErrno("poll");
    }
}

// Waits for a non-blocking connect on fd to finish; false with errno set on failure.
bool FinishConnect(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // A zero time-out waits without limit. ETIMEDOUT is set so that Connect records a time-out as
    // the attempt's error.
    if (!WaitFor(fd, POLLOUT, deadline, timeout.count() > 0)) {
        errno = ETIMEDOUT;
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the non-blocking connect; zero means the connection succeeded.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    if (error != 0) {
        errno = error;
        return false;
    }
    // Clearing O_NONBLOCK makes later recv and send calls block, which ReadExact relies on
    // whenever no read time-out is set.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

} // namespace

TcpSocket::~TcpSocket() { Close(); }

// The source is left holding -1, so its destructor closes nothing.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : fd_(other.fd_.exchange(-1)), readTimeout_(other.readTimeout_) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        // Close runs before the lock because it takes lifecycle_ itself, and std::mutex is not
        // recursive.
        Close();
        std::lock_guard lock(lifecycle_);
        fd_ = other.fd_.exchange(-1);
        readTimeout_ = other.readTimeout_;
    }
    return *this;
}

void TcpSocket::Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout) {
    Close();
    addrinfo hints{};
    // AF_UNSPEC asks for IPv4 and IPv6 results alike, which are then tried in the order
    // getaddrinfo returns them.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); status != 0)
        throw SocketError(SocketError::Kind::Failed, "cannot resolve " + host + ": " + ::gai_strerror(status));
    // The unique_ptr frees the address list on every exit, including the throw at the end.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    int lastError = ECONNREFUSED;
    for (const addrinfo* address = found; address; address = address->ai_next) {
        // The socket is non-blocking so that connect returns at once and FinishConnect can enforce
        // the time-out.
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                address->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        {
            // Published while connecting, so Shutdown can abort the attempt.
            std::lock_guard lock(lifecycle_);
            fd_ = fd;
        }
        // A non-blocking connect normally fails with EINPROGRESS. Either outcome goes through
        // FinishConnect, which waits for the result and restores blocking mode.
        const bool connected = (::connect(fd, address->ai_addr, address->ai_addrlen) == 0 || errno == EINPROGRESS) &&
                               FinishConnect(fd, timeout);
        if (connected) return;
        // errno is saved before Close, because close may change it.
        lastError = errno;
        Close();
    }
    errno = lastError;
    // The exception reports the error of the last address tried.
    ThrowErrno("cannot connect to " + host + ":" + service);
}

void TcpSocket::SetNoDelay(bool on) {
    const int value = on ? 1 : 0;
    ::setsockopt(fd_.load(), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

void TcpSocket::ReadExact(void* buffer, size_t count) {
    const int fd = fd_.load();
    if (fd < 0) throw SocketError(SocketError::Kind::Closed, "socket is not open");
    const bool limited = readTimeout_.count() > 0;
    // The deadline covers the whole call, not each recv. With a 5000 ms time-out, a 100-byte read
    // arriving in pieces must finish within 5000 ms in total.
    const auto deadline = Clock::now() + readTimeout_;
    auto* target = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        if (limited && !WaitFor(fd, POLLIN, deadline, true))
            throw SocketError(SocketError::Kind::TimedOut, "read timed out");
        const ssize_t got = ::recv(fd, target, count, 0);
        if (got > 0) {
            target += got;
            count -= static_cast<size_t>(got);
        } else if (got == 0) {
            throw SocketError(SocketError::Kind::Closed, "connection closed by peer");
        } else if (errno != EINTR) {
            ThrowErrno("recv");
        }
    }
}

void TcpSocket::WriteAll(const void* buffer, size_t count) {
    const int fd = fd_.load();
    if (fd < 0) throw SocketError(SocketError::Kind::Closed, "socket is not open");
    const auto* source = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        // MSG_NOSIGNAL: a dead peer must give an error, not a SIGPIPE.
        const ssize_t sent = ::send(fd, source, count, MSG_NOSIGNAL);
        // send may accept only part of the buffer, so the loop advances and sends the rest.
        if (sent >= 0) {
            source += sent;
            count -= static_cast<size_t>(sent);
        } else if (errno != EINTR) {
            ThrowErrno("send");
        }
    }
}

void TcpSocket::Shutdown() {
    std::lock_guard lock(lifecycle_);
    const int fd = fd_.load();
    // This uses shutdown, not close, so the descriptor number stays taken. No other thread can
    // then reuse it while a blocked call still holds it.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void TcpSocket::Close() {
    std::lock_guard lock(lifecycle_);
    // The exchange hands the descriptor to exactly one caller, so repeated Close calls close it
    // once.
    const int fd = fd_.exchange(-1);
    if (fd >= 0) ::close(fd);
}

std::pair<TcpSocket, TcpSocket> TcpSocket::Pair() {
    int fds[2];
    // A Unix-domain stream pair is created in blocking mode, with no connect step.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) ThrowErrno("socketpair");
    return {TcpSocket(fds[0]), TcpSocket(fds[1])};
}

void ReadExact(TcpSocket* socket, void* buffer, size_t count) {
    // With no open socket, this returns without touching the buffer. The caller cannot tell that
    // nothing was read.
    if (!socket || !socket->IsOpen()) return;
    socket->ReadExact(buffer, count);
}

bool WriteRaw(TcpSocket* socket, const void* buffer, size_t count) {
    if (!socket || !socket->IsOpen()) return false;
    try {
        socket->WriteAll(buffer, count);
        return true;
    } catch (const SocketError&) {
        return false;
    }
}

void ReadToStream(TcpSocket* socket, MemoryStream& stream, size_t count) {
    if (!socket || !socket->IsOpen()) throw SocketError(SocketError::Kind::Closed, "socket is not open");
    constexpr size_t kChunk = 64 * 1024;
    uint8_t chunk[kChunk];
    // Seeking to the end makes the data an append, wherever the stream's position was before.
    stream.Seek(stream.Size());
    while (count > 0) {
        // The data is read in chunks of at most 64 KiB through one stack buffer; for example,
        // 150000 bytes arrive as 65536, 65536 and 18928.
        const size_t part = std::min(count, kChunk);
        socket->ReadExact(chunk, part);
        stream.Write(chunk, part);
        count -= part;
    }
}

} // namespace kovira
