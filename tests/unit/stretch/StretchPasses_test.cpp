// The worked examples of the passes, run through the plain passes and every fast kernel the processor
// has, along rows and along columns, on single lines and on pictures wide enough for the vector code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <string>

#include "platform/Error.h"
#include "stretch/StretchFilter.h"
#include "unit/stretch/StretchTestSupport.h"

namespace tolmarin {
namespace {

using testing::levelsOf;
using testing::picture;

std::vector<KernelSet> kernels() {
    std::vector<KernelSet> all;
    for (KernelSet k : {KernelSet::plain, KernelSet::sse2, KernelSet::avx2}) {
        if (kernelSetRuns(k)) all.push_back(k);
    }
    return all;
}

// Resizes the line along one axis, with `across` copies of it side by side (the three channels and
// every copy carry the same levels), and checks every copy and channel.
void expectLine(const std::vector<int>& levels, int count, const std::vector<int>& expected) {
    const int n = static_cast<int>(levels.size());
    for (KernelSet kernel : kernels()) {
        for (bool vertical : {false, true}) {
            for (int across : {1, 3, 37}) {
                Bitmap bitmap = vertical ? picture(across, n, [&](int, int y, int) { return levels[y]; })
                                         : picture(n, across, [&](int x, int, int) { return levels[x]; });
                if (vertical)
                    stretchGraphicWith(kernel, &bitmap, across, count, nullptr);
                else
                    stretchGraphicWith(kernel, &bitmap, count, across, nullptr);
                for (int at = 0; at < across; ++at) {
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_EQ(levelsOf(bitmap, vertical, c, at), expected)
                            << kernelSetName(kernel) << (vertical ? " vertical" : " horizontal") << " across "
                            << across << " at " << at << " channel " << c;
                    }
                }
            }
        }
    }
}

struct LineCase {
    const char* what;
    std::vector<int> levels;
    int count;
    std::vector<int> expected;
};

class LineExamples : public ::testing::TestWithParam<LineCase> {};

// The 32-bit build's tests run under qemu-user (TOLMARIN_QEMU set), whose processor has SSE2 and AVX2: every
// fast kernel, the AVX2 ones with their realigned stack, must run there and not be passed over unseen.
TEST(StretchKernels, EveryKernelRunsUnderQemu) {
    if (!std::getenv("TOLMARIN_QEMU")) GTEST_SKIP() << "runs in the 32-bit Wine under qemu-user only";
    EXPECT_TRUE(kernelSetRuns(KernelSet::sse2));
    EXPECT_TRUE(kernelSetRuns(KernelSet::avx2));
}

TEST_P(LineExamples, GiveTheWorkedResult) {
    const LineCase& c = GetParam();
    expectLine(c.levels, c.count, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Enlarge, LineExamples,
    ::testing::Values(
        // The middle sum is 287.375 levels and is clamped to 255.
        LineCase{"overshoot", {0, 255, 255, 0}, 7, {0, 128, 255, 255, 255, 128, 0}},
        LineCase{"undershoot", {255, 0, 0, 255}, 7, {255, 128, 0, 0, 0, 128, 255}},
        LineCase{"step", {0, 0, 255, 255}, 7, {0, 0, 0, 128, 255, 255, 255}},
        // Next to the ends the clamped taps repeat the end pixel: 14 and 36, not 15 and 35.
        LineCase{"ramp", {10, 20, 30, 40}, 7, {10, 14, 20, 25, 30, 36, 40}},
        LineCase{"single pixel", {77}, 5, {77, 77, 77, 77, 77}},
        LineCase{"two pixels", {0, 255}, 3, {0, 128, 255}}),
    [](const auto& info) {
        std::string s = info.param.what;
        for (char& ch : s)
            ch = ch == ' ' ? '_' : ch;
        return s;
    });

INSTANTIATE_TEST_SUITE_P(Reduce, LineExamples,
                         ::testing::Values(
                             // Halving adds a quarter level before truncation.
                             LineCase{"halving", {10, 11, 10, 13, 0, 255}, 3, {10, 11, 127}},
                             LineCase{"three to two", {30, 60, 90}, 2, {40, 80}},
                             LineCase{"seven to three", {7, 8, 9, 10, 11, 12, 13}, 3, {7, 10, 12}},
                             LineCase{"sixty four to one", std::vector<int>(64, 255), 1, {255}}),
                         [](const auto& info) {
                             std::string s = info.param.what;
                             for (char& ch : s)
                                 ch = ch == ' ' ? '_' : ch;
                             return s;
                         });

TEST(EnlargeLineTest, EndsAreCopiedExactlyForEveryLengthAndTwoOrThreePixelSources) {
    for (int n : {2, 3, 4, 9, 50}) {
        std::vector<int> levels(n);
        for (int i = 0; i < n; ++i)
            levels[i] = (i * 97 + 13) % 256;
        for (int count : {n + 1, 2 * n + 3, 7 * n}) {
            for (KernelSet kernel : kernels()) {
                Bitmap bitmap = picture(n, 20, [&](int x, int, int) { return levels[x]; });
                stretchGraphicWith(kernel, &bitmap, count, 20, nullptr);
                const auto row = levelsOf(bitmap, false, 1, 19);
                EXPECT_EQ(row.front(), levels.front())
                    << n << " -> " << count << " " << kernelSetName(kernel);
                EXPECT_EQ(row.back(), levels.back()) << n << " -> " << count << " " << kernelSetName(kernel);
            }
        }
    }
}

TEST(EnlargeLineTest, UniformLinesStayUniformAtEveryLevel) {
    for (KernelSet kernel : kernels()) {
        Bitmap bitmap = picture(8, 256, [](int, int y, int) { return y; });
        stretchGraphicWith(kernel, &bitmap, 29, 256, nullptr);
        for (int y = 0; y < 256; ++y) {
            EXPECT_EQ(levelsOf(bitmap, false, 2, y), std::vector<int>(29, y)) << kernelSetName(kernel);
        }
    }
}

// At 64 source pixels per destination pixel and level 255 a sum comes within 2^24 of 2^32: the widest
// spans, whole (640 -> 10) and with cut pixels at both ends (383 -> 6, 447 -> 7), show any overflow or
// signed step in the sums. The 17 rows leave an odd row to every group of rows the kernels take at once.
TEST(ReduceLineTest, UniformLinesKeepTheirLevelUpToSixtyFourPixelsPerDestinationPixel) {
    for (KernelSet kernel : kernels()) {
        for (int n : {2, 3, 7, 63, 64, 100, 383, 447, 640}) {
            for (int count : {1, 2, 3, 6, 7, 10}) {
                if (count >= n || n > 64 * count) continue;
                for (int level : {0, 1, 128, 254, 255}) {
                    Bitmap bitmap = picture(n, 17, [&](int, int, int) { return level; });
                    stretchGraphicWith(kernel, &bitmap, count, 17, nullptr);
                    EXPECT_EQ(levelsOf(bitmap, false, 0, 16), std::vector<int>(count, level))
                        << n << " -> " << count << " " << kernelSetName(kernel);
                    Bitmap column = picture(9, n, [&](int, int, int) { return level; });
                    stretchGraphicWith(kernel, &column, 9, count, nullptr);
                    EXPECT_EQ(levelsOf(column, true, 2, 8), std::vector<int>(count, level))
                        << n << " -> " << count << " " << kernelSetName(kernel);
                }
            }
        }
    }
}

// A boundary just below a whole pixel rounds to a whole weight: the pixel counts fully for the earlier
// destination pixel and not at all for the later one.
TEST(ReduceLineTest, BoundaryRoundedToAWholePixelGivesItToTheEarlierDestinationPixel) {
    const int count = 524288, n = count + 1;
    Bitmap bitmap = picture(n, 1, [&](int x, int, int) { return x == count - 1 ? 255 : 0; });
    StretchGraphic(&bitmap, count, 1);
    EXPECT_EQ(bitmap.scanLine(0)[3 * (count - 2)], 255);
    EXPECT_EQ(bitmap.scanLine(0)[3 * (count - 1)], 0);
}

// Past 64 source pixels per destination pixel the 32-bit sums of a bright line would wrap; the filter
// then sums in 64 bits and divides exactly, so the levels are the true area averages.
TEST(ReduceLineTest, LongerReductionsAverageWithoutOverflow) {
    for (KernelSet kernel : kernels()) {
        Bitmap bright = picture(1000, 2, [](int, int, int) { return 255; });
        stretchGraphicWith(kernel, &bright, 3, 2, nullptr);
        EXPECT_EQ(levelsOf(bright), std::vector<int>(3, 255)) << kernelSetName(kernel);

        Bitmap tall = picture(2, 5000, [](int, int, int) { return 255; });
        stretchGraphicWith(kernel, &tall, 2, 1, nullptr);
        EXPECT_EQ(levelsOf(tall, true), std::vector<int>{255}) << kernelSetName(kernel);

        // 130 pixels to 1: a ramp whose mean is 129.5 (plus a 1/260 level of rounding start).
        std::vector<int> ramp(130);
        std::iota(ramp.begin(), ramp.end(), 65);
        Bitmap averaged = testing::line(ramp);
        stretchGraphicWith(kernel, &averaged, 1, 1, nullptr);
        EXPECT_EQ(levelsOf(averaged), std::vector<int>{129}) << kernelSetName(kernel);
        Bitmap column = testing::line(ramp, true);
        stretchGraphicWith(kernel, &column, 1, 1, nullptr);
        EXPECT_EQ(levelsOf(column, true), std::vector<int>{129}) << kernelSetName(kernel);
    }
}

TEST(StretchPassTest, BitmapsThatDoNotFitThePassAreRefused) {
    Bitmap source = picture(10, 10, [](int, int, int) { return 1; });
    Bitmap narrower = picture(5, 10, [](int, int, int) { return 1; });
    Bitmap lower = picture(10, 5, [](int, int, int) { return 1; });
    Bitmap empty;
    EXPECT_THROW(EnlargeHorizontal(source, narrower, nullptr), ProgrammingError);
    EXPECT_THROW(ReduceHorizontal(source, lower, nullptr), ProgrammingError);
    EXPECT_THROW(plain::EnlargeVertical(source, lower, nullptr), ProgrammingError);
    EXPECT_THROW(ReduceVertical(source, empty, nullptr), ProgrammingError);
    EXPECT_THROW(plain::ReduceHorizontal(narrower, source, nullptr), ProgrammingError);
}

} // namespace
} // namespace tolmarin
