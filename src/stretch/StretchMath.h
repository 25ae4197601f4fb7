#pragma once
// The floating-point side of the stretch filter: tap positions, cubic weights, reduction boundaries and
// the normalising factor. Everything here runs in x87 extended precision (64-bit significand, rounding
// to nearest), so that every build, 32 or 64 bits, Windows or not, gets the same integers.
#include <cstdint>
#include <limits>

#include "stretch/StretchFilter.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "the stretch filter's weights need the x87 extended format (64-bit significand)");

namespace tolmarin::stretch {

// Puts the x87 unit into 64-bit precision with rounding to nearest for its lifetime, and restores the
// caller's control word afterwards. Windows and some libraries (Direct3D among them) may leave the unit
// at 53 or 24 bits, which would change the weights.
class ExtendedPrecision {
public:
    ExtendedPrecision();
    ~ExtendedPrecision();
    ExtendedPrecision(const ExtendedPrecision&) = delete;
    ExtendedPrecision& operator=(const ExtendedPrecision&) = delete;

private:
    std::uint16_t saved_ = 0;
    bool changed_ = false;
};

// Trunc (toward zero) of an extended value. Call under ExtendedPrecision.
std::int64_t trunc64(long double value);

constexpr std::int32_t kCubicOne = 0x100000;    // 2^20
constexpr std::uint32_t kWholeWeight = 0x40000; // 2^18
constexpr std::uint32_t kReduceStart = 0x20000; // half a whole weight

// Destination index d of a cubic pass from n source to count destination pixels: the first tap (may be
// -1 or lie near the end, so taps need clamping) and the four weights.
struct CubicTap {
    std::int32_t first = 0;
    CubicWeightSet weights{};
};
// Call under ExtendedPrecision.
CubicTap cubicTap(std::int32_t n, std::int32_t count, std::int32_t d);

// Boundary i of a reduction from n to count pixels: the source pixel in which position i * n / count
// falls, and the part of it before the position in units of 2^-18 (0 to 2^18 inclusive).
struct Boundary {
    std::uint32_t index = 0;
    std::uint32_t fraction = 0;
};
// Call under ExtendedPrecision.
Boundary reductionBoundary(std::uint32_t n, std::uint32_t count, std::uint32_t i);
// Trunc(1 / (n / count) * 2^22 + 0.5). Call under ExtendedPrecision.
std::uint32_t reductionFactor(std::uint32_t n, std::uint32_t count);

// A reduction folds at most 64 source pixels into one: the 32-bit sums and the 2^22 factor hold that.
// Longer reductions take 64-bit sums and an exact division (see wideLevel).
inline bool reductionFitsNarrow(std::uint32_t n, std::uint32_t count) {
    return static_cast<std::uint64_t>(n) <= 64u * static_cast<std::uint64_t>(count);
}

// The level of a narrow reduction sum: bits 40..47 of the 64-bit product.
inline std::uint8_t narrowLevel(std::uint32_t sum, std::uint32_t factor) {
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(sum) * factor) >> 40);
}

// The level of a wide reduction sum (more than 64 source pixels per destination pixel): the sum, with
// the same half-weight start, divided exactly by the nominal weight n / count * 2^18 instead of being
// scaled by the rounded 2^22 factor, which would lose all precision for long lines.
inline std::uint8_t wideLevel(std::uint64_t sum, std::uint32_t n, std::uint32_t count) {
    const std::uint64_t level = sum * count / (static_cast<std::uint64_t>(n) << 18);
    return static_cast<std::uint8_t>(level > 255 ? 255 : level);
}

// Percentage after line i of n lines of a pass whose reports start at base (0 or 50). Formed in 64 bits
// so that lines past 21 million cannot overflow the product.
inline std::int32_t linePercent(std::int32_t base, std::int64_t i, std::int64_t n) {
    return n <= 1 ? base : base + static_cast<std::int32_t>(i * 100 / (2 * (n - 1)));
}

// One cubic destination byte from the four tap levels.
inline std::uint8_t cubicLevel(const CubicWeightSet& w, int l0, int l1, int l2, int l3) {
    std::int32_t sum = 0x80000 + l0 * w[0] + l1 * w[1] + l2 * w[2] + l3 * w[3];
    if (sum < 0) sum = 0;
    if (sum > 0xFF00000) sum = 0xFF00000;
    return static_cast<std::uint8_t>(sum >> 20);
}

} // namespace tolmarin::stretch
