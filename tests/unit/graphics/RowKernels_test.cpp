// The vector row conversions against the channel rule they stand for, on every 16-bit value and on
// rows of every length up to a few vectors, with guard bytes after each row.
#include "graphics/RowKernels.h"

#include "graphics/ChannelMask.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tolmarin::graphics {
namespace {

// Filled into the 32 bytes after each converted row; a kernel that stores past its 3 × pixels
// bytes changes one of them, and the check reports how far past the row it wrote.
constexpr std::uint8_t kGuard = 0xA5;

struct Layout {
    const char* name;
    int bytesPerPixel;
    std::uint32_t red, green, blue;
    // Names which conversion of a RowKernels set this layout exercises, so the same table runs
    // against every set through kernels->*layout.convert.
    RowKernels::Convert RowKernels::*convert;
};

// Masks apply to the pixel value that expected assembles low byte first; in 5-6-5, for example,
// red is the top five bits of the 16-bit value.
const Layout kLayouts[] = {
    {"32 bit", 4, 0xFF0000, 0xFF00, 0xFF, &RowKernels::bgrx32},
    {"5-6-5", 2, 0xF800, 0x07E0, 0x001F, &RowKernels::rgb565},
    {"5-5-5", 2, 0x7C00, 0x03E0, 0x001F, &RowKernels::rgb555},
};

// Blue, green, red of each pixel as ChannelMask widens them.
std::vector<std::uint8_t> expected(const Layout& layout, const std::vector<std::uint8_t>& source) {
    const ChannelMask red(layout.red), green(layout.green), blue(layout.blue);
    std::vector<std::uint8_t> bytes;
    // Only whole pixels are taken, so a short trailing piece of a pixel would be ignored.
    for (std::size_t at = 0; at + layout.bytesPerPixel <= source.size(); at += layout.bytesPerPixel) {
        std::uint32_t pixel = 0;
        // For two-byte pixels, the bytes 0x34, 0x12 give the value 0x1234.
        for (int b = 0; b < layout.bytesPerPixel; ++b)
            pixel |= static_cast<std::uint32_t>(source[at + b]) << (8 * b);
        // Three bytes per pixel in blue, green, red order: the size and order the kernels write
        // into target.
        bytes.insert(bytes.end(), {blue.level(pixel), green.level(pixel), red.level(pixel)});
    }
    return bytes;
}

std::vector<std::uint8_t> converted(RowKernels::Convert convert, const std::vector<std::uint8_t>& source,
                                    std::size_t pixels) {
    std::vector<std::uint8_t> target(3 * pixels + 32, kGuard);
    convert(source.data(), target.data(), pixels);
    // Every guard byte is checked, not only the first.
    for (std::size_t i = 3 * pixels; i < target.size(); ++i)
        EXPECT_EQ(target[i], kGuard) << "written past the row at " << i - 3 * pixels;
    // Drops the guard bytes so that the caller compares the row alone.
    target.resize(3 * pixels);
    return target;
}

TEST(RowKernelsTest, EverySetGivesTheChannelRule) {
    std::mt19937 random(5);
    // A set for which rowKernels gives null is skipped, so only the sets it offers are tested.
    for (KernelSet set : {KernelSet::plain, KernelSet::sse2, KernelSet::avx2}) {
        const RowKernels* kernels = rowKernels(set);
        if (!kernels) continue;
        for (const Layout& layout : kLayouts) {
            SCOPED_TRACE(::testing::Message() << layout.name << ", set " << kernelSetName(set));
            // Every 16-bit value once (the 32-bit layout gets random pixels of the same length).
            std::vector<std::uint8_t> all(65536 * layout.bytesPerPixel);
            // Pixel k gets bytes k & 0xFF and k >> 8, so the row holds each value 0 to 65535
            // exactly once; the even index i = 2 × 0x1234 gives 0x34 and the odd index after it
            // gives 0x12.
            for (std::size_t i = 0; i < all.size(); ++i)
                all[i] = layout.bytesPerPixel == 2 ? static_cast<std::uint8_t>(i % 2 ? (i / 2) >> 8 : i / 2)
                                                   : static_cast<std::uint8_t>(random());
            EXPECT_EQ(converted(kernels->*layout.convert, all, 65536), expected(layout, all));
            // Every length up to several vectors, so that each tail is met.
            for (std::size_t pixels = 0; pixels <= 70; ++pixels) {
                std::vector<std::uint8_t> row(pixels * layout.bytesPerPixel);
                for (auto& byte : row)
                    byte = static_cast<std::uint8_t>(random());
                ASSERT_EQ(converted(kernels->*layout.convert, row, pixels), expected(layout, row))
                    << pixels << " pixels";
            }
        }
        SCOPED_TRACE(::testing::Message() << "8 bit, set " << kernelSetName(set));
        std::vector<std::uint32_t> colours(256);
        for (auto& colour : colours)
            colour = random() & 0xFFFFFF;
        // Lengths 0 to 39 one by one, then 40, 77, 114 and so on up to 299, because the next step
        // would reach 336, past 300.
        for (std::size_t pixels = 0; pixels <= 300; pixels += pixels < 40 ? 1 : 37) {
            std::vector<std::uint8_t> row(pixels), want;
            for (auto& index : row) {
                index = static_cast<std::uint8_t>(random());
                // Each palette entry is laid out as 0xRRGGBB, so its low byte is blue: the same
                // blue, green, red order the other conversions write.
                want.insert(want.end(), {static_cast<std::uint8_t>(colours[index]),
                                         static_cast<std::uint8_t>(colours[index] >> 8),
                                         static_cast<std::uint8_t>(colours[index] >> 16)});
            }
            std::vector<std::uint8_t> target(3 * pixels + 32, kGuard);
            kernels->indexed8(row.data(), target.data(), pixels, colours.data());
            EXPECT_EQ(std::vector<std::uint8_t>(target.begin(), target.begin() + 3 * pixels), want);
            // Only the first byte after the row is checked here.
            EXPECT_EQ(target[3 * pixels], kGuard);
        }
    }
}

TEST(RowKernelsTest, TheBestSetIsOneThatRuns) {
    // Whatever bestRowKernels chooses must be one of the sets rowKernels hands out, compared by
    // address.
    const RowKernels& best = bestRowKernels();
    EXPECT_TRUE(&best == rowKernels(KernelSet::avx2) || &best == rowKernels(KernelSet::sse2) ||
                &best == rowKernels(KernelSet::plain));
}

} // namespace
} // namespace tolmarin::graphics
