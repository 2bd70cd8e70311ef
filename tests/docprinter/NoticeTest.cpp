// The 518-byte notice: its layout, written by hand from the field table, and
// its delivery over UDP, which only ever goes to this machine.
#include "docprinter/monitor/Notice.h"
#include "docprinter/monitor/UdpNoticeSender.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kovira::docprinter;
using namespace kovira::test;

// The expected bytes are built field by field, and the job id is little-endian. Each text field is
// a length byte plus 250 bytes, 251 in all, so 4 + 251 + 4 + 251 + 4 + 4 makes 518.
TEST(Notice, LayoutMatchesTheFieldTable) {
    Notice notice;
    notice.jobId = 0x01020304;
    notice.documentName = "Doc";
    notice.pageCount = 7;
    notice.path = "/tmp/p/Slide_7.jpg";
    notice.kind = NoticeKind::PageWritten;
    const auto expected = Concat({
        Hex("04 03 02 01"),                          // job identifier
        Hex("03 'Doc'"), Fill(247),                  // name: length, 3 bytes, zeros to 250
        Hex("07 00 00 00"),                          // page count
        Hex("12 '/tmp/p/Slide_7.jpg'"), Fill(232),   // path: length 18, zeros to 250
        Hex("00 00 00 00"),                          // status
        Hex("05 00 00 00"),                          // kind
    });
    // The hand-built table is checked against the notice size first, so a miscounted table fails
    // here and not in the byte comparison.
    ASSERT_EQ(expected.size(), kNoticeSize);
    const NoticeBytes bytes = EncodeNotice(notice);
    EXPECT_EQ(ToHex({bytes.begin(), bytes.end()}), ToHex(expected));
}

namespace {

// A UDP socket on 127.0.0.1 with a port of its own.
class Listener {
public:
    Listener() {
        // The zeroed address has port 0, so bind lets the system choose a free loopback port,
        // which getsockname then reads back.
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    uint32_t Port() const { return port_; }
    // The next datagram, or nothing within a second.
    std::vector<uint8_t> Receive() {
        // The wait lasts up to 1000 ms; a timeout or an error gives an empty result.
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 1000) != 1) return {};
        // The 2048-byte buffer holds a whole 518-byte notice, so a short result means a short
        // datagram.
        std::vector<uint8_t> bytes(2048);
        const ssize_t got = ::recv(fd_, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return bytes;
    }

private:
    int fd_ = -1;
    uint32_t port_ = 0;
};

} // namespace

TEST(Notice, DatagramsReachALoopbackListenerWhole) {
    Listener listener;
    Notice notice;
    notice.jobId = 9;
    notice.kind = NoticeKind::DocumentEnded;
    const NoticeBytes bytes = EncodeNotice(notice);
    // The listener must receive the notice through both the literal loopback address and the name
    // that resolves to it.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        EXPECT_EQ(SendNoticeDatagram(host, listener.Port(), bytes), SendResult::Sent) << host;
        const auto received = listener.Receive();
        EXPECT_EQ(ToHex(received), ToHex({bytes.begin(), bytes.end()})) << host;
    }
}

TEST(Notice, OtherHostsAreNeverSentTo) {
    const NoticeBytes bytes = EncodeNotice(Notice{});
    // Hosts outside loopback are refused as NotLoopback. A port above 65535 and an empty host fail
    // instead, so those two inputs give Failed, not NotLoopback.
    EXPECT_EQ(SendNoticeDatagram("192.0.2.1", 27777, bytes), SendResult::NotLoopback);
    EXPECT_EQ(SendNoticeDatagram("10.0.0.1", 27777, bytes), SendResult::NotLoopback);
    EXPECT_EQ(SendNoticeDatagram("127.0.0.1", 70000, bytes), SendResult::Failed);
    EXPECT_EQ(SendNoticeDatagram("", 27777, bytes), SendResult::Failed);
}
