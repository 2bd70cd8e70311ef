/*
 * Averages blocks by adding each input row into per-column sums; once factor rows are in, each sum
 * is divided by the block area with rounding and cleared for the next band.
 */
#include "docprinter/driver/BoxDownscaler.h"

#include <algorithm>

namespace kovira::docprinter {

// A factor below 1 becomes 1, and the output width rounds down: factor 3 on 1000 input pixels
// gives 333, dropping the last pixel.
BoxDownscaler::BoxDownscaler(int factor, int inputWidth)
    : factor_(std::max(1, factor)),
      outputWidth_(std::max(0, inputWidth) / factor_),
      sums_(static_cast<size_t>(outputWidth_) * 3),
      output_(static_cast<size_t>(outputWidth_) * 3) {}

bool BoxDownscaler::AddRow(const uint8_t* rgb) {
    for (int x = 0; x < outputWidth_; ++x)
        for (int k = 0; k < factor_; ++k)
            for (int c = 0; c < 3; ++c) sums_[3 * x + c] += rgb[3 * (x * factor_ + k) + c];
    if (++rowsAdded_ < factor_) return false;
    const uint32_t area = static_cast<uint32_t>(factor_) * static_cast<uint32_t>(factor_);
    for (size_t i = 0; i < sums_.size(); ++i) {
        output_[i] = static_cast<uint8_t>((sums_[i] + area / 2) / area);
        sums_[i] = 0;
    }
    rowsAdded_ = 0;
    return true;
}

} // namespace kovira::docprinter
