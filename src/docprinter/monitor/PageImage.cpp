/*
 * Keeps one page as a white RGB buffer and copies pixel runs into it. Each run is clipped to its
 * row, so no position from the stream reaches outside the buffer.
 */
#include "docprinter/monitor/PageImage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kovira::docprinter {

bool PageImage::Allocate(const PageGeometry& geometry, size_t maxBytes) {
    Release();
    if (geometry.stride <= 0 || geometry.height <= 0) return false;
    // For A4 at 300 dpi, stride 2496 and height 3507 give 26,260,416 bytes, checked against
    // maxBytes before allocating.
    const size_t bytes = static_cast<size_t>(geometry.stride) * static_cast<size_t>(geometry.height) * 3;
    if (bytes > maxBytes) return false;
    try {
        pixels_.assign(bytes, 0xFF);
    } catch (const std::bad_alloc&) {
        return false;
    }
    geometry_ = geometry;
    return true;
}

void PageImage::Release() {
    // Swapping with an empty vector frees the memory, which clear alone would keep.
    std::vector<uint8_t>().swap(pixels_);
    geometry_ = {};
}

void PageImage::WritePixels(int x, int y, const uint8_t* rgb, size_t count) {
    if (pixels_.empty() || y < 0 || y >= geometry_.height || x >= geometry_.stride || count == 0) return;
    size_t skip = 0;
    // Pixels left of column 0 are skipped from the run's start, then fits caps the copy at the
    // row's end: x = -2 with 5 pixels on stride 4 copies pixels 2..4 to columns 0..2.
    if (x < 0) {
        skip = static_cast<size_t>(-static_cast<int64_t>(x));
        if (skip >= count) return;
        x = 0;
    }
    const size_t fits = std::min(count - skip, static_cast<size_t>(geometry_.stride - x));
    uint8_t* target = pixels_.data() + static_cast<size_t>(y) * RowBytes() + static_cast<size_t>(x) * 3;
    std::memcpy(target, rgb + skip * 3, fits * 3);
}

void PageImage::SetPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue) {
    const uint8_t rgb[3] = {red, green, blue};
    WritePixels(x, y, rgb, 1);
}

} // namespace kovira::docprinter
