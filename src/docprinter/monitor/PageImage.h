#pragma once

// One page in memory: stride x height pixels, three bytes each in red, green,
// blue order, row after row. Every write is clipped to the buffer, whatever
// position the stream asks for.

#include "docprinter/stream/PageCommands.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovira::docprinter {

// The largest page the tables allow (A3 at 600 dpi, about 210 MB); nothing
// bigger is ever allocated.
inline constexpr size_t kMaxPageBytes = size_t{7040} * 9924 * 3;

class PageImage {
public:
    // Allocates a white page; false (and an empty page) when it is larger than
    // maxBytes or the memory cannot be had.
    bool Allocate(const PageGeometry& geometry, size_t maxBytes = kMaxPageBytes);
    void Release();
    bool Empty() const { return pixels_.empty(); }

    const PageGeometry& Geometry() const { return geometry_; }
    int Stride() const { return geometry_.stride; }
    int Height() const { return geometry_.height; }

    // Copies `count` RGB pixels into row y from column x on; whatever falls
    // outside the buffer is dropped.
    void WritePixels(int x, int y, const uint8_t* rgb, size_t count);
    void SetPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue);

    const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * RowBytes(); }
    size_t RowBytes() const { return static_cast<size_t>(geometry_.stride) * 3; }

private:
    PageGeometry geometry_;
    std::vector<uint8_t> pixels_;
};

} // namespace kovira::docprinter
