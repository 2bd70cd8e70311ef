#pragma once

// The 518-byte datagram that tells the client about a print job: little-endian,
// with two length-prefixed text fields of 250 bytes each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kovira::docprinter {

inline constexpr size_t kNoticeSize = 518;
inline constexpr size_t kNoticeTextCapacity = 250;

namespace notice_offset {
inline constexpr size_t kJobId = 0;
inline constexpr size_t kDocumentName = 4; // length byte, then 250 bytes
inline constexpr size_t kPageCount = 255;
inline constexpr size_t kPath = 259; // length byte, then 250 bytes
inline constexpr size_t kStatus = 510;
inline constexpr size_t kKind = 514;
} // namespace notice_offset

enum class NoticeKind : uint32_t {
    DocumentStarted = 2,
    DocumentEnded = 3,
    PageStarted = 4,
    PageWritten = 5,
};

struct Notice {
    uint32_t jobId = 0;
    std::string documentName; // UTF-8
    int32_t pageCount = 0;
    std::string path; // UTF-8
    NoticeKind kind = NoticeKind::DocumentStarted;
};

using NoticeBytes = std::array<uint8_t, kNoticeSize>;

// Texts longer than 250 bytes are cut on a UTF-8 character boundary; the
// status field is always 0.
NoticeBytes EncodeNotice(const Notice& notice);

// Where notices go: UDP in the backend, a list in tests.
class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    virtual void Send(std::string_view host, uint32_t port, const NoticeBytes& bytes) = 0;
};

} // namespace kovira::docprinter
