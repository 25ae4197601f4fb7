/*
 * Tests the fixed-point arithmetic behind the stretch passes, with worked numbers. It covers the
 * four cubic weights scaled to kCubicOne (2^20), truncation toward zero, and a tap's first source
 * pixel. It also covers a reduction boundary's pixel index and fraction in units of 2^18, the
 * 2^22-scaled reduction factor, and the narrow 32-bit sums. On x86 it also checks that the cubic
 * weights and reduction boundaries come out the same when the caller left the x87 unit at lower
 * precision, and that the caller's control word survives.
 */
#include "stretch/StretchMath.h"

#include <gtest/gtest.h>

namespace tolmarin::stretch {
namespace {

struct WeightCase {
    long double x;
    CubicWeightSet weights;
    int excess; // sum of the weights - 2^20
};

class CubicWeightsTest : public ::testing::TestWithParam<WeightCase> {};

// Each weight is rounded on its own, so the four may sum to more than kCubicOne. The table records
// that excess rather than a renormalised set.
TEST_P(CubicWeightsTest, RoundsEachWeightAsTruncOfValuePlusHalf) {
    const WeightCase& c = GetParam();
    const CubicWeightSet w = CubicWeights(c.x, kCubicOne);
    EXPECT_EQ(w, c.weights);
    EXPECT_EQ(w[0] + w[1] + w[2] + w[3] - kCubicOne, c.excess);
}

INSTANTIATE_TEST_SUITE_P(Table, CubicWeightsTest,
                         ::testing::Values(WeightCase{1.0L, {0, 1048576, 0, 0}, 0},
                                           WeightCase{1.25L, {-57343, 860160, 286720, -40959}, 2},
                                           WeightCase{1.5L, {-65535, 589824, 589824, -65535}, 2},
                                           WeightCase{1.75L, {-40959, 286720, 860160, -57343}, 2}));

// These are 4096 evenly spaced offsets across [1, 2): the outer taps never add, the inner taps
// never subtract, and rounding only ever adds 0 to 3 units.
TEST(CubicWeightsTest, OuterWeightsNeverPositiveAndSumStaysWithinThreeOfOne) {
    for (int i = 0; i < 4096; ++i) {
        const long double x = 1.0L + i / 4096.0L;
        const CubicWeightSet w = CubicWeights(x, kCubicOne);
        EXPECT_LE(w[0], 0);
        EXPECT_LE(w[3], 0);
        EXPECT_GE(w[1], 0);
        EXPECT_GE(w[2], 0);
        const int excess = w[0] + w[1] + w[2] + w[3] - kCubicOne;
        EXPECT_GE(excess, 0) << "x = " << static_cast<double>(x);
        EXPECT_LE(excess, 3) << "x = " << static_cast<double>(x);
    }
}

#if defined(__i386__) || defined(__x86_64__)
// fnstcw stores the current x87 control word without waiting on pending exceptions.
std::uint16_t controlWord() {
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}
void setControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

// A caller that left the x87 unit at double or single precision (as Windows and Direct3D may) gets the
// same weights and boundaries, and gets its control word back.
TEST(CubicWeightsTest, SameResultsWhateverPrecisionTheCallerLeftTheUnitIn) {
    // Saved so that each lowered setting can be undone after its round.
    const std::uint16_t original = controlWord();
    CubicWeightSet reference[64];
    Boundary bounds[64];
    for (int i = 0; i < 64; ++i) {
        // The reference values are computed at the precision the process started with.
        reference[i] = cubicTap(97, 1000, i * 13).weights;
        ExtendedPrecision precision;
        bounds[i] = reductionBoundary(997, 61, static_cast<std::uint32_t>(i));
    }
    // Bits 8-9 are x87 precision control: 0x0200 is double and 0x0000 is single. The third word
    // also sets rounding control (bits 10-11) to toward zero.
    for (std::uint16_t lowered :
         {std::uint16_t((original & ~0x0300) | 0x0200), std::uint16_t(original & ~0x0300),
          std::uint16_t((original & ~0x0F00) | 0x0C00)}) {
        setControlWord(lowered);
        for (int i = 0; i < 64; ++i) {
            CubicWeightSet w;
            Boundary b;
            {
                // The scope ends before the comparisons, so the check below sees the control word
                // after ExtendedPrecision has gone.
                ExtendedPrecision precision;
                w = cubicTap(97, 1000, i * 13).weights;
                b = reductionBoundary(997, 61, static_cast<std::uint32_t>(i));
            }
            EXPECT_EQ(w, reference[i]);
            EXPECT_EQ(b.index, bounds[i].index);
            EXPECT_EQ(b.fraction, bounds[i].fraction);
            // This call has no ExtendedPrecision alive and runs at the lowered precision, yet it
            // must still give the table's values.
            EXPECT_EQ(CubicWeights(1.25L, kCubicOne), (CubicWeightSet{-57343, 860160, 286720, -40959}));
        }
        EXPECT_EQ(controlWord(), lowered);
        setControlWord(original);
    }
}
#endif

// Several cases sit on a half (2.5, -1.5), where rounding to nearest would differ from truncation.
// 4294967295.75 needs more than 32 bits.
TEST(TruncTest, CutsTowardZeroWithoutTouchingTheRoundingMode) {
    ExtendedPrecision precision;
    const struct {
        long double value;
        std::int64_t expected;
    } cases[] = {{0.0L, 0},
                 {0.5L, 0},
                 {0.9999999999L, 0},
                 {1.0L, 1},
                 {2.5L, 2},
                 {3.5L, 3},
                 {-0.5L, 0},
                 {-1.5L, -1},
                 {-2.5L, -2},
                 {-65535.5L, -65535},
                 {-65536.0L, -65536},
                 {1048575.5L, 1048575},
                 {4294967295.75L, 4294967295LL},
                 {262143.99999L, 262143}};
    for (const auto& c : cases)
        EXPECT_EQ(trunc64(c.value), c.expected) << static_cast<double>(c.value);
}

// For a one-pixel source every destination reads tap first + 1 = 0 with full weight, so no
// out-of-range pixel carries weight.
TEST(CubicTapTest, EndsLandOnTheEndPixelsAndOnePixelSourcesReadPixelZero) {
    ExtendedPrecision precision;
    const CubicTap first = cubicTap(4, 7, 0);
    EXPECT_EQ(first.first, -1);
    EXPECT_EQ(first.weights, (CubicWeightSet{0, kCubicOne, 0, 0}));
    const CubicTap last = cubicTap(4, 7, 6); // pos 3: first 2, x 1
    EXPECT_EQ(last.first, 2);
    EXPECT_EQ(last.weights, (CubicWeightSet{0, kCubicOne, 0, 0}));
    const CubicTap middle = cubicTap(3, 5, 1); // pos 0.5: x 1.5
    EXPECT_EQ(middle.first, -1);
    EXPECT_EQ(middle.weights, CubicWeights(1.5L, kCubicOne));
    for (int d = 0; d < 9; ++d) {
        const CubicTap single = cubicTap(1, 9, d);
        EXPECT_EQ(single.first, -1);
        EXPECT_EQ(single.weights, (CubicWeightSet{0, kCubicOne, 0, 0}));
    }
}

struct BoundaryCase {
    std::uint32_t n, count, i, index, fraction;
};

// The index is the whole part of i·n/count, and the fraction is its remainder times 2^18, rounded.
// For example, 7/3 at i = 1 gives 2.333, so index 2 and 0.333·262144 = 87381.3, which becomes
// 87381. For the last pair, i = 524287 gives 524287.999998, whose fraction rounds to 262144, a
// whole pixel weight, and the index stays 524287.
TEST(ReduceBoundaryTest, SplitsPositionIntoPixelAndRoundedFraction) {
    const BoundaryCase cases[] = {
        {3, 2, 1, 1, 131072},
        {7, 3, 1, 2, 87381},
        {7, 3, 2, 4, 174763},
        {10, 5, 3, 6, 0},
        {7, 3, 3, 7, 0},
        {7, 3, 0, 0, 0},
        // Just below a whole number the fraction rounds up to a whole pixel weight.
        {524289, 524288, 524287, 524287, 262144},
        {524289, 524288, 524286, 524286, 262143},
    };
    ExtendedPrecision precision;
    for (const BoundaryCase& c : cases) {
        const Boundary b = reductionBoundary(c.n, c.count, c.i);
        EXPECT_EQ(b.index, c.index) << c.n << "/" << c.count << " i=" << c.i;
        EXPECT_EQ(b.fraction, c.fraction) << c.n << "/" << c.count << " i=" << c.i;
    }
}

// The value is 2^22·count/n, rounded: 2/3 of 2^22 is 2796202.67, which becomes 2796203. 2^22/10 is
// 419430.4, which becomes 419430.
TEST(ReduceFactorTest, ReciprocalOfTheReductionIn22BitFixedPoint) {
    ExtendedPrecision precision;
    EXPECT_EQ(reductionFactor(2, 1), 2097152u);
    EXPECT_EQ(reductionFactor(20, 10), 2097152u);
    EXPECT_EQ(reductionFactor(3, 2), 2796203u);
    EXPECT_EQ(reductionFactor(64, 1), 65536u);
    EXPECT_EQ(reductionFactor(10, 1), 419430u);
}

// Narrow sums are allowed while n ≤ 64·count.
TEST(ReduceFactorTest, NarrowSumsHoldEverythingUpTo64PixelsPerDestinationPixel) {
    EXPECT_TRUE(reductionFitsNarrow(64, 1));
    EXPECT_TRUE(reductionFitsNarrow(6400, 100));
    EXPECT_FALSE(reductionFitsNarrow(65, 1));
    EXPECT_FALSE(reductionFitsNarrow(6401, 100));
    // The largest narrow sum of a full 255 line stays below 2^32 and gives 255.
    const std::uint64_t largest = 0x20000 + 255ull * (64ull * 0x40000 + 1);
    EXPECT_LT(largest, 1ull << 32);
    ExtendedPrecision precision;
    EXPECT_EQ(narrowLevel(static_cast<std::uint32_t>(largest), reductionFactor(64, 1)), 255);
}

// Each half is worth 50: the result is base + 50·line/(lines − 1), truncated, or just base when
// lines is 1. For example, 0 + 50·2/6 = 16.67 gives 16.
TEST(LinePercentTest, TruncatedShareOfTwoHalvesAndBaseForSingleLines) {
    EXPECT_EQ(linePercent(0, 0, 1), 0);
    EXPECT_EQ(linePercent(50, 0, 1), 50);
    EXPECT_EQ(linePercent(0, 1, 3), 25);
    EXPECT_EQ(linePercent(50, 2, 3), 100);
    EXPECT_EQ(linePercent(0, 2, 7), 16);
    // Line numbers whose product with 100 leaves 32 bits.
    EXPECT_EQ(linePercent(0, 100000000, 100000001), 50);
    EXPECT_EQ(linePercent(50, 49999999, 100000000), 74);
}

} // namespace
} // namespace tolmarin::stretch
