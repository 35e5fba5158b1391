#pragma once
// Plain geometry values of EMF records ([MS-EMF] 2.2: RectL, SizeL, PointL).

#include <cstdint>

namespace vistel::emf {

struct RectL {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int64_t width() const noexcept { return std::int64_t(right) - left; }
    std::int64_t height() const noexcept { return std::int64_t(bottom) - top; }
    bool operator==(const RectL&) const = default;
};

struct SizeL {
    std::int32_t cx = 0, cy = 0;
    bool operator==(const SizeL&) const = default;
};

struct PointL {
    std::int32_t x = 0, y = 0;
    bool operator==(const PointL&) const = default;
};

} // namespace vistel::emf
