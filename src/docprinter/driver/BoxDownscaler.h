#pragma once

// Shrinks a page by a whole factor, averaging each factor x factor block of
// RGB pixels into one. Rows go in one at a time; every factor-th row gives an
// output row. A partial block at the right or bottom edge is dropped.

#include <cstdint>
#include <vector>

namespace kovira::docprinter {

class BoxDownscaler {
public:
    BoxDownscaler(int factor, int inputWidth);

    // True when this row completed an output row, which Row() then holds.
    bool AddRow(const uint8_t* rgb);
    const uint8_t* Row() const { return output_.data(); }
    int Width() const { return outputWidth_; }

private:
    int factor_;
    int outputWidth_;
    int rowsAdded_ = 0;
    std::vector<uint32_t> sums_;
    std::vector<uint8_t> output_;
};

} // namespace kovira::docprinter
