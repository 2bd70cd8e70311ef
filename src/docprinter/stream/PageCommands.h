#pragma once

// The page-command stream that the driver (rastertokovira) writes and the
// monitor (kovira-docloader) reads: command bytes, the paper, resolution and
// quality tables, and the page size they give. Both sides include this one
// header so they cannot drift apart.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kovira::docprinter {

namespace cmd {
inline constexpr uint8_t kPortrait = 0x01;
inline constexpr uint8_t kLandscape = 0x02;
inline constexpr uint8_t kPaperFirst = 0x21; // 0x21..0x28: paper and orientation
inline constexpr uint8_t kPaperLast = 0x28;
inline constexpr uint8_t kResolutionFirst = 0x41; // 0x41..0x45: resolution index
inline constexpr uint8_t kResolutionLast = 0x45;
inline constexpr uint8_t kIgnoredParameter = 0x50;
inline constexpr uint8_t kReset = 0x71;
inline constexpr uint8_t kPageStart = 0x72;
inline constexpr uint8_t kPageEnd = 0x73;
inline constexpr uint8_t kNoOperation = 0x74;
inline constexpr uint8_t kQualityFirst = 0x81; // 0x81..0x85: quality index
inline constexpr uint8_t kQualityLast = 0x85;
inline constexpr uint8_t kSetX = 0x91;
inline constexpr uint8_t kSetY = 0x92;
inline constexpr uint8_t kPixelRun = 0x93;
inline constexpr uint8_t kRowStart = 0x94;
} // namespace cmd

// Commands followed by a 16-bit little-endian parameter.
constexpr bool HasParameter(uint8_t command) {
    return command == cmd::kIgnoredParameter || command == cmd::kSetX || command == cmd::kSetY ||
           command == cmd::kPixelRun;
}

// Positions on the stream count 1/600 inch; the page tables count 1/1200 inch.
inline constexpr std::array<int, 5> kResolutionDivisors{2, 4, 6, 12, 20};
inline constexpr std::array<int, 5> kResolutionDpi{600, 300, 200, 100, 60};

struct PaperSize {
    const char* name;
    int width;  // 1/1200 inch
    int height; // 1/1200 inch
};
inline constexpr std::array<PaperSize, 4> kPapers{{
    {"Letter", 10200, 13200},
    {"Legal", 10200, 16800},
    {"A4", 9921, 14031},
    {"A3", 14028, 19848},
}};
inline constexpr int kPaperA4 = 2;
inline constexpr int kResolution300 = 1;

inline constexpr std::array<int, 5> kJpegQualities{50, 70, 80, 90, 100};

struct PageGeometry {
    int width = 0;
    int height = 0;
    int stride = 0; // width rounded up to a multiple of 32 pixels; the JPEG is this wide
};

constexpr PageGeometry ComputePageGeometry(int paper, int resolution, bool landscape) {
    const int divisor = kResolutionDivisors[static_cast<size_t>(resolution)];
    const PaperSize& size = kPapers[static_cast<size_t>(paper)];
    PageGeometry page{size.width / divisor, size.height / divisor, 0};
    if (landscape) {
        const int width = page.width;
        page.width = page.height;
        page.height = width;
    }
    page.stride = (page.width + 31) / 32 * 32;
    return page;
}

// Stream positions (1/600 inch) to pixels and back at a resolution index.
constexpr int StreamUnitsToPixels(int units, int resolution) {
    return units * 2 / kResolutionDivisors[static_cast<size_t>(resolution)];
}
constexpr int PixelsToStreamUnits(int pixels, int resolution) {
    return pixels * kResolutionDivisors[static_cast<size_t>(resolution)] / 2;
}

} // namespace kovira::docprinter
