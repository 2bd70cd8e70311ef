#pragma once

// Rounding and clamping shared by objects and surfaces: halves go to the even
// neighbour, and every value that came from a peer stays in a range where
// the arithmetic on it cannot overflow.

#include <QPoint>

#include <cmath>
#include <cstdint>

namespace kovira::whiteboard {

// Board coordinates beyond this are clamped: far off any board, and small
// enough that handles, offsets and scaling stay inside 32 bits.
constexpr int32_t kMaxCoordinate = 1'000'000;
constexpr int32_t kMaxPenWidth = 500;
constexpr int32_t kMaxFontPixels = 1000;

inline int Round(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded > -2e9)) return -2'000'000'000;
    if (rounded > 2e9) return 2'000'000'000;
    return static_cast<int>(rounded);
}

inline int32_t ClampCoordinate(int64_t value) {
    if (value < -kMaxCoordinate) return -kMaxCoordinate;
    if (value > kMaxCoordinate) return kMaxCoordinate;
    return static_cast<int32_t>(value);
}

inline int32_t ClampPenWidth(int32_t width) { return width < 0 ? 0 : (width > kMaxPenWidth ? kMaxPenWidth : width); }

// Distances are compared in steps of 10 units.
inline int RoundedDistance(QPoint a, QPoint b) {
    const double dx = double(b.x()) - a.x();
    const double dy = double(b.y()) - a.y();
    return Round(std::sqrt(dx * dx + dy * dy) / 10) * 10;
}

} // namespace kovira::whiteboard
