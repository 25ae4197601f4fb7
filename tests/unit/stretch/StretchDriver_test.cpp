/*
 * Checks StretchGraphic and plain::StretchGraphic as whole-picture drivers, against the single
 * plain passes they should amount to. It runs the width pass, then the height pass, and leaves out
 * any pass whose axis keeps its size. Absent or empty bitmaps are left alone, and extents below 1
 * become one pixel. A platform failure in a pass reaches the caller, and the bitmap keeps the
 * result of any pass already finished.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "stretch/StretchFilter.h"
#include "unit/stretch/StretchTestSupport.h"

namespace tolmarin {
namespace {

using testing::picture;
using testing::pixels;

// Gives each position and channel a fixed level in 0..255 that varies along both axes, so two
// results can be compared byte for byte.
int pattern(int x, int y, int c) { return (x * 37 + y * 11 + c * 91 + x * y) % 256; }

TEST(StretchDriverTest, AbsentOrEmptyBitmapsAreLeftUntouched) {
    // A null bitmap must simply return; any throw here fails the test.
    StretchGraphic(nullptr, 10, 10);
    Bitmap empty;
    empty.setPixelFormat(PixelFormat::pf8bit);
    StretchGraphic(&empty, 10, 10);
    EXPECT_TRUE(empty.empty());
    // The pixel format set before the call survives, so the empty bitmap was not replaced by a new
    // one.
    EXPECT_EQ(empty.pixelFormat(), PixelFormat::pf8bit);
}

TEST(StretchDriverTest, OwnSizeRunsNoPassAndKeepsThePixels) {
    Bitmap bitmap = picture(13, 7, pattern);
    const auto before = pixels(bitmap);
    StretchGraphic(&bitmap, 13, 7);
    EXPECT_EQ(bitmap.width(), 13);
    EXPECT_EQ(bitmap.height(), 7);
    EXPECT_EQ(pixels(bitmap), before);
}

// 100 x 50 to 150 x 25: widened at the old height by cubic interpolation, then shortened by area
// averaging at the new width.
TEST(StretchDriverTest, WidthPassComesFirstThenHeightPass) {
    for (bool fast : {false, true}) {
        Bitmap bitmap = picture(100, 50, pattern);
        Bitmap wide, expected;
        wide.setSize(150, 50);
        // The expected picture is built from the two plain passes in this order, with the widened
        // picture as the height pass's source.
        plain::EnlargeHorizontal(bitmap, wide, nullptr);
        expected.setSize(150, 25);
        plain::ReduceVertical(wide, expected, nullptr);
        if (fast)
            StretchGraphic(&bitmap, 150, 25);
        else
            plain::StretchGraphic(&bitmap, 150, 25);
        EXPECT_EQ(bitmap.width(), 150);
        EXPECT_EQ(bitmap.height(), 25);
        EXPECT_EQ(pixels(bitmap), pixels(expected));
    }
}

TEST(StretchDriverTest, OneAxisChangesAloneWithTheOtherPassLeftOut) {
    Bitmap bitmap = picture(40, 30, pattern);
    Bitmap expected;
    expected.setSize(40, 70);
    // Only the height grows (30 to 70 rows at width 40), so the driver must match the vertical
    // enlargement alone.
    plain::EnlargeVertical(bitmap, expected, nullptr);
    StretchGraphic(&bitmap, 40, 70);
    EXPECT_EQ(pixels(bitmap), pixels(expected));

    Bitmap narrow = picture(40, 30, pattern);
    Bitmap narrowed;
    narrowed.setSize(9, 30);
    plain::ReduceHorizontal(narrow, narrowed, nullptr);
    StretchGraphic(&narrow, 9, 30);
    EXPECT_EQ(pixels(narrow), pixels(narrowed));
}

// Extents below 1 give one pixel on that axis: the area average of the whole line.
TEST(StretchDriverTest, ZeroOrNegativeExtentsGiveOnePixel) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    for (const Case& c : {Case{0, 0, 1, 1}, Case{0, 6, 1, 6}, Case{5, 0, 5, 1}, Case{-3, -100, 1, 1}}) {
        for (bool fast : {false, true}) {
            Bitmap bitmap = picture(8, 6, [](int x, int, int) { return x < 4 ? 0 : 200; });
            if (fast)
                StretchGraphic(&bitmap, c.width, c.height);
            else
                plain::StretchGraphic(&bitmap, c.width, c.height);
            EXPECT_EQ(bitmap.width(), c.expectedWidth);
            EXPECT_EQ(bitmap.height(), c.expectedHeight);
            if (c.expectedWidth == 1) {
                // Four pixels of 0 and four of 200 give an area average of 800 / 8 = 100. It is
                // checked only where the width collapses to one pixel.
                EXPECT_EQ(bitmap.scanLine(0)[0], 100);
            }
        }
    }
}

// A failure of the platform (here: a temporary bitmap too large to create) reaches the caller; the
// bitmap keeps what was done before it.
TEST(StretchDriverTest, FailureInTheHeightPassKeepsTheWidthPassAndReachesTheCaller) {
    for (bool fast : {false, true}) {
        const Bitmap source = picture(10, 10, pattern);
        Bitmap widened;
        widened.setSize(20, 10);
        plain::EnlargeHorizontal(source, widened, nullptr);

        Bitmap bitmap = source;
        const auto resize = [&](int width, int height) {
            if (fast)
                StretchGraphic(&bitmap, width, height);
            else
                plain::StretchGraphic(&bitmap, width, height);
        };
        // The width pass (10 to 20) succeeds before the height pass fails on its temporary bitmap,
        // so the widened pixels and the old height of 10 remain.
        EXPECT_THROW(resize(20, 60000000), Error);
        EXPECT_EQ(pixels(bitmap), pixels(widened));
        EXPECT_EQ(bitmap.height(), 10);

        Bitmap untouched = source;
        bitmap = source;
        // Here the width pass itself fails, so the bitmap stays exactly the source.
        EXPECT_THROW(resize(60000000, 10), Error);
        EXPECT_EQ(bitmap.width(), 10);
        EXPECT_EQ(pixels(bitmap), pixels(untouched));
    }
}

TEST(StretchDriverTest, OnePixelGrowsIntoAUniformPicture) {
    Bitmap bitmap = picture(1, 1, [](int, int, int c) { return 10 + c; });
    // Enlarging a single pixel must give that pixel's level everywhere, with no overshoot from the
    // cubic weights.
    StretchGraphic(&bitmap, 33, 20);
    EXPECT_EQ(pixels(bitmap), pixels(picture(33, 20, [](int, int, int c) { return 10 + c; })));
}

} // namespace
} // namespace tolmarin
