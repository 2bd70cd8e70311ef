/*
 * Serializes the client system record as three counted strings followed by four 32-bit values, and
 * parses it back in that same order, so the writer and the reader must change together. It also
 * turns a kernel release string into a three-number version, which CurrentOSVersion feeds from
 * uname.
 */
#include "ClientSystemRecord.h"

#include "PayloadStream.h"

#include <sys/utsname.h>

#include <cctype>

namespace kovira {

void WriteClientSystemRecord(MemoryStream& stream, const TClientSystemRecord& record) {
    WriteUTF8String(stream, record.DeviceModel);
    WriteUTF8String(stream, record.OSName);
    WriteUTF8String(stream, record.OSVersion);
    WriteInt32(stream, record.HRes);
    WriteInt32(stream, record.VRes);
    WriteInt32(stream, record.DPI);
    WriteInt32(stream, record.Proxy);
}

TClientSystemRecord ReadClientSystemRecord(MemoryStream& stream) {
    TClientSystemRecord record;
    record.DeviceModel = ReadUTF8String(stream);
    record.OSName = ReadUTF8String(stream);
    record.OSVersion = ReadUTF8String(stream);
    record.HRes = ReadInt32(stream);
    record.VRes = ReadInt32(stream);
    record.DPI = ReadInt32(stream);
    record.Proxy = ReadInt32(stream);
    return record;
}

std::string OSVersionFromRelease(const std::string& release) {
    std::string numbers[3] = {"0", "0", "0"};
    size_t pos = 0;
    for (auto& number : numbers) {
        size_t end = pos;
        while (end < release.size() && std::isdigit(static_cast<unsigned char>(release[end]))) ++end;
        if (end == pos) break;
        number = release.substr(pos, end - pos);
        if (end >= release.size() || release[end] != '.') break;
        pos = end + 1;
    }
    return numbers[0] + "." + numbers[1] + "." + numbers[2];
}

std::string CurrentOSVersion() {
    utsname name{};
    if (uname(&name) != 0) return "0.0.0";
    return OSVersionFromRelease(name.release);
}

} // namespace kovira
