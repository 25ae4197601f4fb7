// Our decoding of 16- and 32-bit bit-field pixels against the system's own: every value of every channel
// width, at every position, converted by GDI (SetDIBits into a 24-bit DIB section) and by the decoder.
#include "graphics/BmpDecoder.h"
#include "unit/graphics/BmpWriter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tolmarin::testing {
namespace {

struct Layout {
    int bits;       // 16 or 32
    bool bitfields; // false: BI_RGB (16 bits: 5-5-5)
    std::uint32_t red, green, blue;
};

// The pixels as GDI draws them: blue, green, red bytes.
std::vector<std::uint8_t> gdiColours(const Layout& layout, const std::string& pixels, int width) {
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 12);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = 1;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(layout.bits);
    header->biCompression = layout.bitfields ? BI_BITFIELDS : BI_RGB;
    const DWORD masks[3] = {layout.red, layout.green, layout.blue};
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), masks, sizeof masks);

    BITMAPINFO target{};
    target.bmiHeader = {sizeof(BITMAPINFOHEADER), width, 1, 1, 24, BI_RGB};
    void* bits = nullptr;
    HDC dc = GetDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(section, nullptr);
    EXPECT_EQ(SetDIBits(dc, section, 0, 1, pixels.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                        DIB_RGB_COLORS),
              1);
    GdiFlush();
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    std::vector<std::uint8_t> colours(bytes, bytes + 3 * width);
    DeleteObject(section);
    ReleaseDC(nullptr, dc);
    return colours;
}

std::vector<std::uint8_t> decodedColours(const Layout& layout, const std::string& pixels, int width) {
    BmpFile file{
        .width = width, .height = 1, .bits = static_cast<std::uint16_t>(layout.bits), .pixels = pixels};
    if (layout.bitfields) {
        file.compression = 3;
        file.masks = {layout.red, layout.green, layout.blue};
    }
    Bitmap bitmap = decodeBmp(writeBmp(file));
    bitmap.setPixelFormat(PixelFormat::pf24bit);
    return std::vector<std::uint8_t>(bitmap.scanLine(0), bitmap.scanLine(0) + 3 * width);
}

// One pixel per value: `values` pixels, each with the value in every channel (16 or 32 bits wide).
std::string pixelsOf(const Layout& layout, int values, const std::function<std::uint32_t(int value)>& pixel) {
    std::string bytes;
    for (int v = 0; v < values; ++v) {
        const std::uint32_t p = pixel(v);
        for (int b = 0; b < layout.bits / 8; ++b)
            bytes += static_cast<char>((p >> (8 * b)) & 0xFF);
    }
    bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    return bytes;
}

TEST(GdiBitfieldsTest, EveryChannelWidthAndPositionDecodesAsTheSystemDrawsIt) {
    for (int bits : {16, 32}) {
        for (int width = 1; 3 * width <= bits && width <= 10; ++width) {
            const std::uint32_t field = (1u << width) - 1;
            for (int offset = 0; offset + 3 * width <= bits; ++offset) {
                // The three channels side by side, red lowest or highest.
                for (bool redHigh : {false, true}) {
                    const int low = offset, middle = offset + width, high = offset + 2 * width;
                    const Layout layout{bits, true, field << (redHigh ? high : low), field << middle,
                                        field << (redHigh ? low : high)};
                    const int values = 1 << width;
                    const std::string pixels = pixelsOf(layout, values, [&](int v) {
                        // Each channel a different value, so that a mix-up of channels shows.
                        const std::uint32_t r = static_cast<std::uint32_t>(v), g = field - r,
                                            b = (r * 5 + 3) & field;
                        return (r << (redHigh ? high : low)) | (g << middle) | (b << (redHigh ? low : high));
                    });
                    SCOPED_TRACE(::testing::Message() << bits << " bits, masks " << std::hex << layout.red
                                                      << " " << layout.green << " " << layout.blue);
                    ASSERT_EQ(decodedColours(layout, pixels, values), gdiColours(layout, pixels, values));
                }
            }
        }
    }
}

TEST(GdiBitfieldsTest, SixteenBitsWithoutMasksAreFiveFiveFive) {
    const Layout layout{16, false, 0x7C00, 0x03E0, 0x001F};
    const std::string pixels = pixelsOf(layout, 1 << 15, [](int v) { return static_cast<std::uint32_t>(v); });
    EXPECT_EQ(decodedColours(layout, pixels, 1 << 15), gdiColours(layout, pixels, 1 << 15));
}

} // namespace
} // namespace tolmarin::testing
