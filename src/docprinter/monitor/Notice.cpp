/*
 * Packs a Notice into the fixed 518-byte datagram. Each field goes at its notice_offset position
 * in a zero-filled array: integers little-endian, texts as a length byte followed by at most 250
 * UTF-8 bytes. Status is written as 0, and unused text bytes stay zero.
 */
#include "docprinter/monitor/Notice.h"

#include "protocol/TextEncoding.h"

#include <cstring>

namespace kovira::docprinter {

namespace {

void PutUInt32(NoticeBytes& bytes, size_t offset, uint32_t value) {
    // Byte i takes bits 8i to 8i+7, so 0x01020304 is stored as 04 03 02 01.
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutText(NoticeBytes& bytes, size_t offset, std::string_view text) {
    const std::string_view cut = Utf8Prefix(text, kNoticeTextCapacity);
    bytes[offset] = static_cast<uint8_t>(cut.size());
    std::memcpy(bytes.data() + offset + 1, cut.data(), cut.size());
}

} // namespace

NoticeBytes EncodeNotice(const Notice& notice) {
    NoticeBytes bytes{};
    PutUInt32(bytes, notice_offset::kJobId, notice.jobId);
    PutText(bytes, notice_offset::kDocumentName, notice.documentName);
    PutUInt32(bytes, notice_offset::kPageCount, static_cast<uint32_t>(notice.pageCount));
    PutText(bytes, notice_offset::kPath, notice.path);
    PutUInt32(bytes, notice_offset::kStatus, 0);
    PutUInt32(bytes, notice_offset::kKind, static_cast<uint32_t>(notice.kind));
    return bytes;
}

} // namespace kovira::docprinter
