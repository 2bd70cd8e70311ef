#include "docprinter/monitor/UdpNoticeSender.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace kovira::docprinter {

namespace {

bool ResolveIPv4(const std::string& host, sockaddr_in& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Only the first result is used; AF_INET limits the lookup to IPv4, so ai_addr holds a
    // sockaddr_in.
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    std::memcpy(&address, found->ai_addr, sizeof(address));
    ::freeaddrinfo(found);
    return true;
}

} // namespace

SendResult SendNoticeDatagram(std::string_view host, uint32_t port, const NoticeBytes& bytes) {
    if (host.empty() || port == 0 || port > 65535) return SendResult::Failed;
    sockaddr_in address{};
    if (!ResolveIPv4(std::string(host), address)) return SendResult::Unresolved;
    if ((ntohl(address.sin_addr.s_addr) >> 24) != 127) return SendResult::NotLoopback;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SendResult::Failed;
    const ssize_t sent = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                                  sizeof(address));
    ::close(fd);
    return sent == static_cast<ssize_t>(bytes.size()) ? SendResult::Sent : SendResult::Failed;
}

void UdpNoticeSender::Send(std::string_view host, uint32_t port, const NoticeBytes& bytes) {
    const SendResult result = SendNoticeDatagram(host, port, bytes);
    if (!log_) return;
    if (result == SendResult::NotLoopback)
        log_("notice not sent: host " + std::string(host) + " is not a loopback address");
    else if (result == SendResult::Unresolved)
        log_("notice not sent: host " + std::string(host) + " cannot be resolved");
}

} // namespace kovira::docprinter
