/*
 * Decodes the built-in binary PGM coverage map once into an RGB stamp and copies it row by row
 * into a page near its bottom edge. DecodeStamp checks the "P5" magic, reads width, height and
 * maximum, and turns each coverage byte into a pixel between white and blue. TheStamp keeps the
 * result in a function-local static, so every caller shares one decode. A map that fails the
 * checks yields a 0 by 0 stamp: StampWidth and StampHeight then return 0 and StampBottomMessage
 * writes nothing.
 */
#include "docprinter/monitor/BottomStamp.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kovira::docprinter {

// Generated at build time from data/docprinter/stamp.pgm.
extern const unsigned char kStampPgm[];
extern const size_t kStampPgmSize;

namespace {

struct Stamp {
    int width = 0;
    int height = 0;
    // Three bytes per pixel, row after row with no padding.
    std::vector<uint8_t> rgb; // width * height pixels
};

// Reads one decimal field of the PGM header, skipping white space before it.
int HeaderNumber(std::string_view text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t'))
        ++pos;
    int value = 0;
    // Digits stop being added once value reaches 100000, so the result stays at most 999999 and
    // cannot overflow int; any digits left over are read as the next field.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && value < 100000)
        value = value * 10 + (text[pos++] - '0');
    return value;
}

Stamp DecodeStamp() {
    const std::string_view pgm(reinterpret_cast<const char*>(kStampPgm), kStampPgmSize);
    Stamp stamp;
    if (pgm.substr(0, 2) != "P5") return stamp;
    size_t pos = 2;
    const int width = HeaderNumber(pgm, pos);
    const int height = HeaderNumber(pgm, pos);
    const int maximum = HeaderNumber(pgm, pos);
    // pos can pass the end here when the header ran out; the size check below catches that before
    // any pixel is read.
    ++pos; // the single white-space byte before the pixels
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Example: a 600 by 12 map needs 7200 pixel bytes after the header, or the stamp stays empty.
    if (maximum != 255 || pos > pgm.size() || pgm.size() - pos < count) return stamp;
    stamp.width = width;
    stamp.height = height;
    stamp.rgb.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        // Coverage 0 is white, 255 is pure blue.
        const auto white = static_cast<uint8_t>(255 - static_cast<uint8_t>(pgm[pos + i]));
        stamp.rgb.insert(stamp.rgb.end(), {white, white, 255});
    }
    return stamp;
}

const Stamp& TheStamp() {
    // Initialised once, thread-safely, on first use.
    static const Stamp stamp = DecodeStamp();
    return stamp;
}

} // namespace

int StampWidth() { return TheStamp().width; }
int StampHeight() { return TheStamp().height; }

void StampBottomMessage(PageImage& page) {
    const Stamp& stamp = TheStamp();
    // The stamp's first row lands 15 rows above the page height, at column 2; on an 1100-row page,
    // rows from 1085 on receive it.
    const int top = page.Height() - 15;
    for (int y = 0; y < stamp.height; ++y)
        page.WritePixels(2, top + y, stamp.rgb.data() + static_cast<size_t>(y) * stamp.width * 3,
                         static_cast<size_t>(stamp.width));
}

} // namespace kovira::docprinter
