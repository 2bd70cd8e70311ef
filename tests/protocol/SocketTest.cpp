/*
 * Tests TcpSocket and the version exchange over connected socket pairs from TcpSocket::Pair.
 * RunExchange preloads the server end with a scripted reply, runs CheckVersion on the client end,
 * then closes the client so DrainUntilClosed can collect everything the client sent. That order
 * matters because the drain loop only ends when recv sees the close. The remaining tests cover
 * read time-outs, Shutdown waking a blocked reader, writes to a closed peer, helper functions
 * given absent sockets, and loopback connect and refusal.
 */
#include "protocol/Command.h"
#include "protocol/TcpSocket.h"
#include "protocol/VersionExchange.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace kovira {
namespace {

using namespace std::chrono_literals;
using test::BytesOf;
using test::Concat;
using test::Fill;
using test::Hex;

// What the server end received after the client finished: everything until
// the client closed its end.
std::vector<uint8_t> DrainUntilClosed(TcpSocket& server) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[256];
    for (;;) {
        const ssize_t got = ::recv(server.Handle(), buffer, sizeof buffer, 0);
        // recv returns 0 at an orderly close and a negative value on error; either ends the loop,
        // so an error simply yields the bytes read so far.
        if (got <= 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

// Builds only the TCommand header; a payload, if any, is concatenated after it.
std::vector<uint8_t> ReplyHeader(int32_t dataSize, uint16_t result) {
    TCommand header{};
    header.DataSize = dataSize;
    header.Result = result;
    return BytesOf(header);
}

// The same 32 bytes as the version record golden: what the client sends first.
const std::vector<uint8_t> kOurVersion = Concat({Hex("03 '8.0'"), Fill(7), Hex("0B 'Mar-01-2014'"), Fill(9)});

struct Exchange {
    int result;
    TVersionInfo info;
    std::vector<uint8_t> serverReceived;
};

// Runs the version exchange against a scripted server reply.
Exchange RunExchange(const std::vector<uint8_t>& reply, uint8_t type = ctSession,
                     std::chrono::milliseconds timeout = 2s) {
    auto [client, server] = TcpSocket::Pair();
    // The reply is buffered before CheckVersion starts, so the exchange reads it within its
    // time-out.
    server.WriteAll(reply.data(), reply.size());
    Exchange outcome{};
    outcome.result = CheckVersion(client, outcome.info, type, timeout);
    // CheckVersion must restore the socket to no read time-out (0) whatever the outcome.
    EXPECT_EQ(client.ReadTimeout(), 0ms) << "the time-out is reset after the exchange";
    client.Close();
    outcome.serverReceived = DrainUntilClosed(server);
    return outcome;
}

TEST(VersionExchange, SuccessSendsTheConnectionType) {
    TVersionInfo server{};
    server.Version.SetText("9.1");
    server.Date.SetText("Jan-02-2020");
    // DataSize 32 is exactly the size of a TVersionInfo.
    const auto outcome = RunExchange(Concat({ReplyHeader(32, 0), BytesOf(server)}), ctVoice);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.info.Version.Text(), "9.1");
    EXPECT_EQ(outcome.info.Date.Text(), "Jan-02-2020");
    // After a successful reply the client sends its version and then one connection-type byte;
    // ctVoice goes out as FB.
    EXPECT_EQ(outcome.serverReceived, Concat({kOurVersion, Hex("FB")}));
}

TEST(VersionExchange, ReplyWithoutPayloadMeansUnknownVersion) {
    const auto outcome = RunExchange(ReplyHeader(0, 0));
    EXPECT_EQ(outcome.result, 0);
    // A header with no payload is still success: Version reads "unknown" while Date keeps the
    // client's own value. The default ctSession goes out as FA.
    EXPECT_EQ(outcome.info.Version.Text(), "unknown");
    EXPECT_EQ(outcome.info.Date.Text(), "Mar-01-2014");
    EXPECT_EQ(outcome.serverReceived, Concat({kOurVersion, Hex("FA")}));
}

TEST(VersionExchange, RefusalIsNotAnsweredWithTheConnectionType) {
    const auto outcome = RunExchange(ReplyHeader(0, 21));
    // A non-zero Result is returned as it is, and the client sends nothing after its version.
    EXPECT_EQ(outcome.result, 21);
    EXPECT_EQ(outcome.serverReceived, kOurVersion);
}

TEST(VersionExchange, FailuresGive33) {
    // A silent server, a reply cut short, a payload announced but missing, a
    // payload far too large for a version.
    const std::vector<uint8_t> replies[] = {{}, Hex("00 00 00"), ReplyHeader(32, 0), ReplyHeader(1 << 30, 0)};
    // The short 150 ms time-out keeps the silent-server case fast; every failure gives 33.
    for (const auto& reply : replies) EXPECT_EQ(RunExchange(reply, ctFile, 150ms).result, 33);
}

TEST(VersionExchange, ClosedPeerGives33) {
    auto [client, server] = TcpSocket::Pair();
    // With the peer already closed, the exchange fails and also gives 33.
    server.Close();
    TVersionInfo info{};
    EXPECT_EQ(CheckVersion(client, info, ctSession, 1s), 33);
}

TEST(TcpSocketTest, ShutdownUnblocksABlockedRead) {
    auto [client, server] = TcpSocket::Pair();
    // The reader thread blocks in ReadExact; the sleep gives it time to block before Shutdown from
    // this thread makes it throw Closed. The 5 s wait turns a hang into a failure, and Failed is
    // returned only if the read came back normally.
    auto reader = std::async(std::launch::async, [&client] {
        uint8_t byte;
        try {
            client.ReadExact(&byte, 1);
        } catch (const SocketError& error) {
            return error.kind();
        }
        return SocketError::Kind::Failed;
    });
    std::this_thread::sleep_for(50ms);
    client.Shutdown();
    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reader.get(), SocketError::Kind::Closed);
}

TEST(TcpSocketTest, ReadTimeout) {
    auto [client, server] = TcpSocket::Pair();
    client.SetReadTimeout(100ms);
    // Only 2 of the 4 bytes ever arrive, so ReadExact throws TimedOut after 100 ms instead of
    // returning partial data.
    server.WriteAll("ab", 2);
    uint8_t buffer[4];
    try {
        client.ReadExact(buffer, 4);
        FAIL() << "read returned without data";
    } catch (const SocketError& error) {
        EXPECT_EQ(error.kind(), SocketError::Kind::TimedOut);
    }
}

TEST(TcpSocketTest, WritingToADeadPeerFailsQuietly) {
    auto [client, server] = TcpSocket::Pair();
    server.Close();
    std::vector<uint8_t> block(1 << 20, 0x55);
    // Without MSG_NOSIGNAL this would end the test process with SIGPIPE.
    EXPECT_FALSE(WriteRaw(&client, block.data(), block.size()));
    // A null socket also returns false.
    EXPECT_FALSE(WriteRaw(nullptr, block.data(), 1));
}

TEST(TcpSocketTest, HelpersOnAbsentSocketsAndStreams) {
    uint8_t buffer[2] = {7, 7};
    ReadExact(nullptr, buffer, 2); // nothing to read from: nothing happens
    TcpSocket closed;
    // A default-constructed socket is not open and is left alone too, so the buffer keeps its 7s.
    ReadExact(&closed, buffer, 2);
    EXPECT_EQ(buffer[0], 7);

    auto [client, server] = TcpSocket::Pair();
    const auto payload = Hex("01 02 03 04 05");
    server.WriteAll(payload.data(), payload.size());
    MemoryStream stream(Hex("AA"));
    // The five bytes land after the existing AA rather than overwriting it at position 0.
    ReadToStream(&client, stream, 5);
    EXPECT_EQ(stream.Bytes(), Hex("AA 01 02 03 04 05"));
    server.Close();
    // Once the peer has closed, ReadToStream throws instead of returning short.
    EXPECT_THROW(ReadToStream(&client, stream, 1), SocketError);
}

TEST(TcpSocketTest, ConnectsOverLoopbackAndReportsRefusal) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding port 0 lets the kernel pick a free port, which getsockname then reads back.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t port = ntohs(address.sin_port);

    TcpSocket socket;
    socket.Connect("127.0.0.1", port, 2s);
    EXPECT_TRUE(socket.IsOpen());
    // accept takes the connection Connect already queued, and TcpSocket takes ownership of the
    // descriptor.
    TcpSocket accepted(::accept(listener, nullptr, nullptr));
    socket.WriteAll("x", 1);
    char got = 0;
    accepted.ReadExact(&got, 1);
    EXPECT_EQ(got, 'x');

    ::close(listener); // nobody listens there any more
    TcpSocket refused;
    // With the listener gone, connecting to the same port is refused, and the socket stays closed.
    EXPECT_THROW(refused.Connect("127.0.0.1", port, 2s), SocketError);
    EXPECT_FALSE(refused.IsOpen());
    // A .invalid name never resolves, so a lookup failure also throws SocketError.
    EXPECT_THROW(refused.Connect("no-such-host.invalid", 1, 2s), SocketError);
}

} // namespace
} // namespace kovira
