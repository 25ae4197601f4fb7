// Written bitmaps read back as the same pixels, whatever the row padding.
#include "graphics/BmpDecoder.h"
#include "graphics/BmpEncoder.h"

#include <gtest/gtest.h>

namespace tolmarin {
namespace {

// Widths 1, 2, 5 and 4 give rows of 3, 6, 15 and 12 bytes. These are stored in 4, 8, 16 and 12, so
// the loop covers paddings of one, two, one and zero bytes.
TEST(BmpEncoder, WrittenBitmapsDecodeToTheSamePixels) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{5, 2}, std::pair{4, 4}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Bitmap bitmap;
        bitmap.setSize(width, height);
        // Each byte depends on both its row and its position, so a decoder that swaps, flips or
        // shifts rows shows up as a mismatch.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3 * width; ++x)
                bitmap.scanLine(y)[x] = static_cast<std::uint8_t>(17 * y + 5 * x + 1);
        const std::string bytes = encodeBmp24(bitmap);
        // The size is a 54-byte header plus each row rounded up to four bytes. For 5x2 that is 54
        // + 16 * 2 = 86.
        EXPECT_EQ(bytes.size(), 54u + static_cast<std::size_t>((3 * width + 3) / 4 * 4 * height));
        const Bitmap back = decodeBmp(bytes);
        ASSERT_EQ(back.width(), width);
        ASSERT_EQ(back.height(), height);
        ASSERT_EQ(back.pixelFormat(), PixelFormat::pf24bit);
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE(std::equal(bitmap.scanLine(y), bitmap.scanLine(y) + 3 * width, back.scanLine(y)))
                << y;
    }
}

} // namespace
} // namespace tolmarin
