#pragma once

// Sends notices as UDP datagrams, only ever to this machine: the host must
// resolve to a loopback address, so a settings file cannot make the print
// server announce documents to another computer.

#include "docprinter/monitor/Notice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kovira::docprinter {

enum class SendResult { Sent, NotLoopback, Unresolved, Failed };

// The first IPv4 address of `host` (a name or a dotted address), sent to only
// when it lies in 127.0.0.0/8.
SendResult SendNoticeDatagram(std::string_view host, uint32_t port, const NoticeBytes& bytes);

class UdpNoticeSender : public NoticeSink {
public:
    using Logger = std::function<void(const std::string&)>;
    explicit UdpNoticeSender(Logger log = {}) : log_(std::move(log)) {}
    void Send(std::string_view host, uint32_t port, const NoticeBytes& bytes) override;

private:
    Logger log_;
};

} // namespace kovira::docprinter
