#pragma once

#include "MemoryStream.h"

#include <cstdint>
#include <string>

namespace kovira {

// A description of this machine, sent once after room entry. It travels as
// three counted strings and four 32-bit values, in this order.
struct TClientSystemRecord {
    std::string DeviceModel = "PC";
    std::string OSName;    // "W" and the program version, e.g. "W8.2.0.0"
    std::string OSVersion; // major.minor.build of the operating system
    int32_t HRes = 0;
    int32_t VRes = 0;
    int32_t DPI = 0;
    int32_t Proxy = 0; // the configured proxy kind, in use or not

    bool operator==(const TClientSystemRecord&) const = default;
};

void WriteClientSystemRecord(MemoryStream& stream, const TClientSystemRecord& record);
TClientSystemRecord ReadClientSystemRecord(MemoryStream& stream);

// "major.minor.build" from a kernel release such as "6.1.0-18-amd64" (build
// is the patch level); "0.0.0" when nothing can be read.
std::string OSVersionFromRelease(const std::string& release);
// The running kernel's version in that form.
std::string CurrentOSVersion();

} // namespace kovira
