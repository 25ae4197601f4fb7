#include "stretch/StretchMath.h"

namespace tolmarin {

namespace stretch {

#if defined(__i386__) || defined(__x86_64__)
ExtendedPrecision::ExtendedPrecision() {
    asm volatile("fnstcw %0" : "=m"(saved_));
    // Precision control 11 (64-bit significand), rounding control 00 (to nearest).
    std::uint16_t wanted = static_cast<std::uint16_t>((saved_ | 0x0300) & ~0x0C00);
    if (wanted != saved_) {
        asm volatile("fldcw %0" : : "m"(wanted));
        changed_ = true;
    }
}

ExtendedPrecision::~ExtendedPrecision() {
    if (changed_) asm volatile("fldcw %0" : : "m"(saved_));
}
#else
ExtendedPrecision::ExtendedPrecision() = default;
ExtendedPrecision::~ExtendedPrecision() = default;
#endif

// Truncation toward zero. Called under ExtendedPrecision, whose rounding to nearest lets
// fistp give the nearest integer, which is then stepped toward zero where it overshot. (A plain cast
// would switch the rounding mode twice per conversion, which costs more than all the arithmetic.)
std::int64_t trunc64(long double value) {
#if defined(__i386__) || defined(__x86_64__)
    std::int64_t nearest;
    asm("fistpll %0" : "=m"(nearest) : "t"(value) : "st");
    const long double back = static_cast<long double>(nearest);
    if (value >= 0 && back > value) return nearest - 1;
    if (value < 0 && back < value) return nearest + 1;
    return nearest;
#else
    return static_cast<std::int64_t>(value);
#endif
}

CubicTap cubicTap(std::int32_t n, std::int32_t count, std::int32_t d) {
    // The product (n - 1) * d is exact in 64 bits (and in the extended significand); it only differs from
    // a 32-bit product where that one would overflow.
    const long double product = static_cast<long double>(static_cast<std::int64_t>(n - 1) * d);
    const long double pos = product / static_cast<long double>(count - 1);
    const std::int64_t whole = trunc64(pos);
    const long double x = (pos - static_cast<long double>(whole)) + 1.0L;
    return CubicTap{static_cast<std::int32_t>(whole - 1), CubicWeights(x, kCubicOne)};
}

Boundary reductionBoundary(std::uint32_t n, std::uint32_t count, std::uint32_t i) {
    const long double p =
        static_cast<long double>(static_cast<std::uint64_t>(n) * i) / static_cast<long double>(count);
    const std::int64_t index = trunc64(p);
    const long double frac = p - static_cast<long double>(index);
    return Boundary{static_cast<std::uint32_t>(index),
                    static_cast<std::uint32_t>(trunc64(frac * 262144.0L + 0.5L))};
}

std::uint32_t reductionFactor(std::uint32_t n, std::uint32_t count) {
    const long double ratio = static_cast<long double>(n) / static_cast<long double>(count);
    const long double reciprocal = 1.0L / ratio;
    return static_cast<std::uint32_t>(trunc64(reciprocal * 4194304.0L + 0.5L));
}

} // namespace stretch

CubicWeightSet CubicWeights(long double x, std::int32_t scale) {
    stretch::ExtendedPrecision precision;
    // The nearest extended values to 1/6 and -1/6; 1/2 and -1/2 are exact. Every product is rounded to
    // the extended format in the order written.
    const long double sixth = 1.0L / 6.0L;
    const long double s = static_cast<long double>(scale);
    const auto weight = [](long double value) {
        return static_cast<std::int32_t>(stretch::trunc64(value + 0.5L));
    };
    return {
        weight((x - 1.0L) * (x - 2.0L) * (x - 3.0L) * (-sixth) * s),
        weight((x - 0.0L) * (x - 2.0L) * (x - 3.0L) * 0.5L * s),
        weight((x - 0.0L) * (x - 1.0L) * (x - 3.0L) * (-0.5L) * s),
        weight((x - 0.0L) * (x - 1.0L) * (x - 2.0L) * sixth * s),
    };
}

} // namespace tolmarin
