#include "graphics/Bitmap.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolmarin {
namespace {

TEST(BitmapTest, EmptyBitmapTakesAnyFormat) {
    Bitmap bitmap;
    bitmap.setPixelFormat(PixelFormat::pf4bit);
    bitmap.setSize(5, 2);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::pf4bit);
    EXPECT_EQ(bitmap.stride(), 4u);
}

// A bitmap whose pixels are written next is not cleared first, but the padding of its rows, which no
// pixel covers and a file of it holds, is always zero: here over bytes left by the size before.
TEST(BitmapTest, ABitmapToOverwriteHasItsRowPaddingCleared) {
    for (const PixelFormat format : {PixelFormat::pf24bit, PixelFormat::pf8bit}) {
        Bitmap bitmap;
        bitmap.setPixelFormat(format);
        bitmap.setSize(5, 3);
        for (int y = 0; y < 3; ++y)
            std::fill(bitmap.scanLine(y), bitmap.scanLine(y) + bitmap.stride(), std::uint8_t{0xFF});
        bitmap.setSizeToOverwrite(5, 3);
        const std::size_t used = format == PixelFormat::pf24bit ? 15 : 5;
        ASSERT_EQ(bitmap.stride(), format == PixelFormat::pf24bit ? 16u : 8u);
        for (int y = 0; y < 3; ++y)
            for (std::size_t b = used; b < bitmap.stride(); ++b)
                EXPECT_EQ(bitmap.scanLine(y)[b], 0) << "row " << y << " byte " << b;
        EXPECT_EQ(bitmap.pixelFormat(), format);
    }
}

TEST(BitmapTest, ConvertsTo24BitAndDropsThePalette) {
    Bitmap bitmap;
    bitmap.setPixelFormat(PixelFormat::pf1bit);
    bitmap.setSize(9, 1);
    bitmap.setPalette({{1, 2, 3, 0}, {4, 5, 6, 0}});
    bitmap.scanLine(0)[1] = 0x80; // pixel 8, in the second byte
    bitmap.setPixelFormat(PixelFormat::pf24bit);

    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::pf24bit);
    EXPECT_TRUE(bitmap.palette().empty());
    EXPECT_EQ(bitmap.stride(), 28u);
    const std::uint8_t* row = bitmap.scanLine(0);
    EXPECT_EQ(std::vector<int>(row + 21, row + 27), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(BitmapTest, SixteenBitsFollowTheMasks) {
    Bitmap bitmap;
    bitmap.setPixelFormat(PixelFormat::pf16bit);
    bitmap.setSize(1, 1);
    bitmap.redMask = 0x000F; // a 4-4-4 layout with red lowest
    bitmap.greenMask = 0x00F0;
    bitmap.blueMask = 0x0F00;
    bitmap.scanLine(0)[0] = 0x8F; // red 15, green 8
    bitmap.scanLine(0)[1] = 0x01; // blue 1
    bitmap.setPixelFormat(PixelFormat::pf24bit);
    const std::uint8_t* pixel = bitmap.scanLine(0);
    EXPECT_EQ(pixel[0], 17);  // blue
    EXPECT_EQ(pixel[1], 136); // green
    EXPECT_EQ(pixel[2], 255); // red
}

TEST(BitmapTest, OnlyConvertsTo24Bit) {
    Bitmap bitmap;
    bitmap.setSize(2, 2);
    EXPECT_THROW(bitmap.setPixelFormat(PixelFormat::pf8bit), Error);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::pf24bit);
    bitmap.setPixelFormat(PixelFormat::pf24bit); // already there: nothing to do
    EXPECT_EQ(bitmap.width(), 2);
}

TEST(BitmapTest, OnePixelLimitForEveryFormat) {
    // A 1-bit picture just over the limit would take only 32 MiB, yet it is refused like a 24-bit one:
    // the files and the bitmaps of the program share one limit.
    Bitmap bitmap;
    bitmap.setPixelFormat(PixelFormat::pf1bit);
    EXPECT_THROW(bitmap.setSize(1 << 15, (1 << 13) + 1), Error);
    EXPECT_TRUE(bitmap.empty());
    bitmap.setSize(1 << 15, 1 << 13); // exactly the limit
    EXPECT_EQ(static_cast<std::uint64_t>(bitmap.width()) * bitmap.height(), kMaxBitmapPixels);
    // Nor is any bitmap wider than kMaxBitmapWidth, however few its rows.
    EXPECT_THROW(bitmap.setSize(kMaxBitmapWidth + 1, 1), Error);
    EXPECT_EQ(bitmap.width(), 1 << 15);
    bitmap.setSize(kMaxBitmapWidth, 1);
    EXPECT_EQ(bitmap.width(), kMaxBitmapWidth);
}

} // namespace
} // namespace tolmarin
