// The fast passes against the plain reference: many sizes, factors and pictures, edges included, for
// every kernel the processor has. Any difference is a fault of the fast code.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "stretch/StretchFilter.h"
#include "unit/stretch/StretchTestSupport.h"

namespace tolmarin {
namespace {

using testing::picture;
using testing::pixels;

enum class Kind { noise, extremes, gradient, stripes };

Bitmap makePicture(int width, int height, Kind kind, std::mt19937& random) {
    std::uniform_int_distribution<int> level(0, 255);
    std::uniform_int_distribution<int> coin(0, 1);
    switch (kind) {
    case Kind::noise: return picture(width, height, [&](int, int, int) { return level(random); });
    case Kind::extremes: return picture(width, height, [&](int, int, int) { return coin(random) ? 255 : 0; });
    case Kind::gradient:
        return picture(width, height,
                       [&](int x, int y, int c) { return (x * 255 / width + y + c * 40) % 256; });
    case Kind::stripes:
        return picture(width, height, [&](int x, int y, int c) { return ((x + y + c) & 1) ? 255 : 0; });
    }
    return {};
}

struct Resize {
    int width, height, newWidth, newHeight;
};

std::string describe(const Resize& r, KernelSet kernel, Kind kind) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " -> " + std::to_string(r.newWidth) +
           "x" + std::to_string(r.newHeight) + " kernel " + kernelSetName(kernel) + " picture " +
           std::to_string(static_cast<int>(kind));
}

void expectSameAsPlain(const Resize& r, std::mt19937& random) {
    for (Kind kind : {Kind::noise, Kind::extremes, Kind::gradient, Kind::stripes}) {
        const Bitmap source = makePicture(r.width, r.height, kind, random);
        Bitmap expected = source;
        plain::StretchGraphic(&expected, r.newWidth, r.newHeight);
        for (KernelSet kernel : {KernelSet::sse2, KernelSet::avx2}) {
            if (!kernelSetRuns(kernel)) continue;
            Bitmap actual = source;
            stretchGraphicWith(kernel, &actual, r.newWidth, r.newHeight, nullptr);
            ASSERT_EQ(actual.width(), expected.width()) << describe(r, kernel, kind);
            ASSERT_EQ(actual.height(), expected.height()) << describe(r, kernel, kind);
            ASSERT_EQ(pixels(actual), pixels(expected)) << describe(r, kernel, kind);
        }
    }
}

TEST(StretchFastVersusPlainTest, EdgeSizesAndFactors) {
    std::mt19937 random(12345);
    const Resize cases[] = {
        // One-pixel lines and tiny sources.
        {1, 1, 40, 3},
        {1, 40, 1, 3},
        {40, 1, 3, 1},
        {2, 3, 17, 19},
        {3, 2, 6, 7},
        {5, 5, 6, 6},
        {6, 6, 7, 7},
        {7, 7, 6, 6},
        {17, 17, 16, 16},
        {16, 16, 17, 17},
        {1, 30, 50, 2},
        // Factors near 1.
        {100, 33, 99, 32},
        {99, 32, 100, 33},
        {257, 18, 256, 17},
        {33, 47, 34, 46},
        // Near and over 64 source pixels per destination pixel, and far over.
        {640, 20, 10, 20},
        {641, 20, 10, 20},
        {383, 5, 6, 5},
        {447, 3, 7, 3},
        // From 18 source pixels per destination pixel on the rows are narrowed where they lie.
        {108, 5, 6, 5},
        {199, 7, 11, 7},
        {1000, 4, 50, 4},
        {20, 640, 20, 10},
        {20, 641, 20, 10},
        {384, 384, 6, 6},
        {385, 385, 6, 6},
        {630, 9, 10, 9},
        {4000, 3, 7, 3},
        {7, 4000, 7, 3},
        {3000, 40, 6, 1},
        // Groups of rows with every remainder, bands of columns in the widening (of 4096 columns, the last
        // one kept at 6 columns or more).
        {50, 15, 20, 15},
        {50, 16, 20, 16},
        {50, 17, 20, 17},
        {50, 31, 20, 31},
        {50, 33, 20, 33},
        {300, 5, 1100, 5},
        {300, 40, 1029, 40},
        {300, 40, 1030, 41},
        {300, 40, 518, 39},
        {1000, 3, 4101, 3},
        {1000, 3, 4102, 3},
        {700, 2, 9000, 2},
        // Both axes shrinking: the width pass's groups of rows go to the height pass as they are narrowed
        // (a photograph's factors, groups with every remainder, a start row of no weight), and where
        // either axis folds more than 64 pixels into one the two passes serve instead.
        {600, 400, 192, 108},
        {50, 33, 20, 31},
        {50, 65, 20, 9},
        {70, 97, 69, 96},
        {90, 100, 7, 3},
        {640, 641, 10, 10},
        {641, 640, 10, 10},
        // Growing one way and shrinking the other.
        {100, 50, 150, 25},
        {60, 90, 13, 200},
    };
    for (const Resize& r : cases)
        expectSameAsPlain(r, random);
}

TEST(StretchFastVersusPlainTest, RandomSizesAndFactors) {
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> extent(1, 160);
    std::uniform_int_distribution<int> choice(0, 3);
    for (int i = 0; i < 150; ++i) {
        Resize r{extent(random), extent(random), 0, 0};
        const auto pick = [&](int n) {
            switch (choice(random)) {
            case 0: return std::max(1, n / (1 + choice(random) * 20)); // strong reduction
            case 1: return std::max(1, n + choice(random) - 1);        // near 1
            case 2: return extent(random);                             // anything
            default: return n * (2 + choice(random));                  // enlargement
            }
        };
        r.newWidth = pick(r.width);
        r.newHeight = pick(r.height);
        expectSameAsPlain(r, random);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

} // namespace
} // namespace tolmarin
