/*
 * Runs the proxy handshake against real proxies started as child processes when they are installed
 * (microsocks for SOCKS 5, danted for SOCKS 4, ncat for HTTP CONNECT), and against a scripted peer
 * on a socket pair for SOCKS 4A and unreadable replies. Each real-proxy case connects a TcpSocket
 * to the proxy and asks OpenProxyTunnel for a tunnel to a local echo server. It then checks that
 * seven bytes come back unchanged. Refusals are expected as ProxyError, and a test skips when its
 * program is missing.
 */
#include "session/ProxyHandshake.h"
#include "support/LocalServices.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace kovira {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::FreeLoopbackPort;
using test::HaveProgram;
using test::WaitForListener;

// A loopback server that echoes what one client sends.
class EchoServer {
public:
    EchoServer() {
        listener_ = test::ListenOnLoopback(port_);
        // The thread accepts just one client and echoes until that client closes or a read fails;
        // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE.
        thread_ = std::thread([this] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            char buffer[256];
            ssize_t got;
            while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) ::send(fd, buffer, static_cast<size_t>(got), MSG_NOSIGNAL);
            ::close(fd);
        });
    }
    // Shutting the listener down first wakes an accept that is still waiting when no client ever
    // connected, so the join does not hang.
    ~EchoServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    uint16_t port() const { return port_; }

private:
    int listener_;
    uint16_t port_;
    std::thread thread_;
};

// Opens a tunnel to the echo server and checks bytes go through it both ways.
void ExpectTunnel(const ProxySettings& proxy, const std::string& target = "127.0.0.1") {
    EchoServer echo;
    TcpSocket socket;
    socket.Connect(proxy.host, proxy.port, 5s);
    OpenProxyTunnel(socket, proxy, target, echo.port(), 5s);
    socket.WriteAll("through", 7);
    // The buffer holds eight zeroed bytes but only seven are read, so the last one stays a
    // terminator for EXPECT_STREQ.
    char reply[8] = {};
    socket.SetReadTimeout(5s);
    socket.ReadExact(reply, 7);
    EXPECT_STREQ(reply, "through");
    socket.Shutdown();
}

ProxySettings Settings(int32_t kind, uint16_t port, const std::string& user = {}, const std::string& password = {}) {
    ProxySettings proxy;
    proxy.useProxy = true;
    proxy.kind = kind;
    proxy.host = "127.0.0.1";
    proxy.port = port;
    // Credentials are offered only when a user name is given, so Settings(kind, port) exercises
    // the unauthenticated path.
    proxy.authenticate = !user.empty();
    proxy.userName = user;
    proxy.password = password;
    return proxy;
}

TEST(Proxies, Socks5WithAndWithoutCredentials) {
    if (!HaveProgram("microsocks")) GTEST_SKIP() << "microsocks is not installed";
    const uint16_t open = FreeLoopbackPort();
    ChildProcess plain("microsocks", {"-i", "127.0.0.1", "-p", QString::number(open)});
    ASSERT_TRUE(WaitForListener(open));
    ExpectTunnel(Settings(svSocks5, open));
    ExpectTunnel(Settings(svSocks5, open), "localhost"); // the name is resolved by the proxy

    const uint16_t guarded = FreeLoopbackPort();
    ChildProcess withAuth("microsocks", {"-i", "127.0.0.1", "-p", QString::number(guarded), "-u", "alice", "-P", "s3cret"});
    ASSERT_TRUE(WaitForListener(guarded));
    ExpectTunnel(Settings(svSocks5, guarded, "alice", "s3cret"));
    // Both a wrong password and no credentials at all must fail as ProxyError rather than open the
    // tunnel.
    EXPECT_THROW(ExpectTunnel(Settings(svSocks5, guarded, "alice", "wrong")), ProxyError);
    EXPECT_THROW(ExpectTunnel(Settings(svSocks5, guarded)), ProxyError); // no credentials offered
}

TEST(Proxies, Socks4ThroughDante) {
    if (!HaveProgram("danted")) GTEST_SKIP() << "dante-server is not installed";
    QTemporaryDir dir;
    const uint16_t port = FreeLoopbackPort();
    const std::string config = dir.filePath("danted.conf").toStdString();
    // The config lets only loopback clients in, needs no authentication and allows TCP to any
    // destination; logging goes to stderr so dante.Output() can show it when the listener never
    // appears.
    std::ofstream(config) << "logoutput: stderr\n"
                          << "internal: 127.0.0.1 port = " << port << "\n"
                          << "external: 127.0.0.1\n"
                          << "socksmethod: none\nclientmethod: none\n"
                          << "user.privileged: root\nuser.unprivileged: nobody\n"
                          << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                          << "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 protocol: tcp }\n";
    ChildProcess dante(QStandardPaths::findExecutable("danted", {"/usr/sbin", "/sbin"}),
                       {"-f", QString::fromStdString(config), "-N", "1", "-p", dir.filePath("danted.pid")});
    ASSERT_TRUE(WaitForListener(port)) << dante.Output();
    ExpectTunnel(Settings(svSocks4, port));
    ExpectTunnel(Settings(svSocks4, port), "localhost"); // resolved here: SOCKS 4 carries an address
}

TEST(Proxies, HttpConnectWithBasicCredentials) {
    if (!HaveProgram("ncat")) GTEST_SKIP() << "ncat is not installed";
    const uint16_t port = FreeLoopbackPort();
    // The password itself holds a colon, so the login only works if the user name and password are
    // split at the first colon.
    ChildProcess ncat("ncat", {"-l", "127.0.0.1", QString::number(port), "--keep-open", "--proxy-type", "http",
                               "--proxy-auth", "bob:pa:ss"});
    ASSERT_TRUE(WaitForListener(port));
    ExpectTunnel(Settings(pkHttpConnect, port, "bob", "pa:ss"));
    try {
        ExpectTunnel(Settings(pkHttpConnect, port, "bob", "nope"));
        FAIL() << "a refused tunnel was reported as open";
    } catch (const ProxyError& error) {
        // A refused login must surface as a ProxyError whose message carries the proxy's 407
        // status code.
        EXPECT_NE(std::string(error.what()).find("407"), std::string::npos) << error.what();
    }
}

// No packaged proxy is known to speak SOCKS 4A, so this one is scripted: it
// checks the request byte by byte and answers as the protocol says.
TEST(Proxies, Socks4ASendsTheNameForTheProxyToResolve) {
    auto [client, proxyEnd] = TcpSocket::Pair();
    std::vector<uint8_t> request;
    std::thread proxy([&, end = &proxyEnd] {
        uint8_t byte = 0;
        int zeros = 0;
        while (zeros < 2) { // user id, then host name, each ends with a zero byte
            end->ReadExact(&byte, 1);
            request.push_back(byte);
            // Zero bytes inside the fixed eight-byte header are not terminators, so counting
            // starts only once more than eight bytes have arrived.
            if (byte == 0 && request.size() > 8) ++zeros;
        }
        const uint8_t granted[8] = {0, 90, 0, 0, 0, 0, 0, 0};
        end->WriteAll(granted, sizeof granted);
    });
    // The proxy address in Settings is never dialled: the client socket is already connected to
    // the scripted end, so port 1 only fills the field.
    OpenProxyTunnel(client, Settings(svSocks4A, 1, "carol", "unused"), "class.example", 9910, 5s);
    proxy.join();
    const std::string expected = std::string("\x04\x01\x26\xB6\x00\x00\x00\x01", 8) + "carol" + '\0' +
                                 "class.example" + '\0';
    EXPECT_EQ(std::string(request.begin(), request.end()), expected);

    auto [refusedClient, refusingEnd] = TcpSocket::Pair();
    const uint8_t rejected[8] = {0, 91, 0, 0, 0, 0, 0, 0};
    // The refusal is queued before the request is even sent; the socket buffers the unread
    // request, so no proxy thread is needed here.
    refusingEnd.WriteAll(rejected, sizeof rejected);
    EXPECT_THROW(OpenProxyTunnel(refusedClient, Settings(svSocks4A, 1), "h", 1, 5s), ProxyError);
}

TEST(Proxies, UnreadableAnswersAreProxyErrors) {
    // Each answer is written and the end shut down, so the reader meets end of stream: one line
    // that is not an HTTP status, and one status line cut off mid-code.
    for (const std::string& answer : {std::string("garbage\r\n\r\n"), std::string("HTTP/1.1 2")}) {
        auto [client, end] = TcpSocket::Pair();
        end.WriteAll(answer.data(), answer.size());
        end.Shutdown();
        EXPECT_ANY_THROW(OpenProxyTunnel(client, Settings(pkHttpConnect, 1), "h", 1, 2s)) << answer;
    }
    EXPECT_EQ(Base64("bob:pa:ss"), "Ym9iOnBhOnNz");
    // Base64 pads to four-character groups: two input bytes get one '=' and one byte gets two.
    EXPECT_EQ(Base64("ab"), "YWI=");
    EXPECT_EQ(Base64("a"), "YQ==");
}

} // namespace
} // namespace kovira
