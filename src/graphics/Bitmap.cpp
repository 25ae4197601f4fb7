#include "graphics/Bitmap.h"

#include "graphics/ChannelMask.h"
#include "platform/CodePage.h"
#include "platform/Error.h"

namespace tolmarin {

int bitsPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::pf1bit: return 1;
    case PixelFormat::pf4bit: return 4;
    case PixelFormat::pf8bit: return 8;
    case PixelFormat::pf15bit:
    case PixelFormat::pf16bit: return 16;
    case PixelFormat::pf24bit: return 24;
    case PixelFormat::pf32bit: return 32;
    }
    return 24;
}

namespace {
// Larger images than this are refused rather than attempted: no picture a user previews comes near,
// and a hostile header must not make us reserve gigabytes.
constexpr std::uint64_t kMaxImageBytes = 1ull << 30;

// Palette index of pixel x in a row of 1, 4 or 8 bits per pixel (the leftmost pixel in the high bits).
unsigned paletteIndex(const std::uint8_t* row, int x, int bits) {
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    default: return row[x];
    }
}
} // namespace

void Bitmap::setSize(int width, int height) {
    if (width < 0 || height < 0) throw Error(ansi("ビットマップの大きさが正しくありません"));
    const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * bitsPerPixel(format_);
    const std::uint64_t stride = ((rowBits + 31) / 32) * 4;
    if (stride * static_cast<std::uint64_t>(height) > kMaxImageBytes)
        throw Error(ansi("ビットマップ画像が大きすぎます"));
    width_ = width;
    height_ = height;
    stride_ = static_cast<std::size_t>(stride);
    pixels_.assign(stride_ * static_cast<std::size_t>(height), 0);
}

void Bitmap::setPixelFormat(PixelFormat format) {
    if (format == format_) return;
    if (empty()) {
        // Nothing to convert: the bitmap only takes the format for the pixels it will get.
        format_ = format;
        setSize(width_, height_);
        return;
    }
    if (format != PixelFormat::pf24bit) throw Error(ansi("このビットマップの色数は変換できません"));

    Bitmap result;
    result.setSize(width_, height_); // a new bitmap is 24-bit; checks the size before any work

    const int bits = bitsPerPixel(format_);
    const bool isPaletted = bits <= 8;
    const bool is555 = format_ == PixelFormat::pf15bit;
    const ChannelMask red(is555 ? 0x7C00u : redMask), green(is555 ? 0x03E0u : greenMask),
        blue(is555 ? 0x001Fu : blueMask);

    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* source = scanLine(y);
        std::uint8_t* target = result.scanLine(y);
        for (int x = 0; x < width_; ++x, target += 3) {
            if (isPaletted) {
                // An index past the palette has no colour of its own: it shows black.
                const unsigned index = paletteIndex(source, x, bits);
                const PaletteEntry colour = index < palette_.size() ? palette_[index] : PaletteEntry{};
                target[0] = colour.blue;
                target[1] = colour.green;
                target[2] = colour.red;
            } else if (bits == 16) {
                const std::uint32_t pixel = source[2 * x] | (source[2 * x + 1] << 8);
                target[0] = blue.level(pixel);
                target[1] = green.level(pixel);
                target[2] = red.level(pixel);
            } else { // 32 bits: blue, green, red and an unused byte
                target[0] = source[4 * x];
                target[1] = source[4 * x + 1];
                target[2] = source[4 * x + 2];
            }
        }
    }

    width_ = result.width_;
    height_ = result.height_;
    stride_ = result.stride_;
    pixels_ = std::move(result.pixels_);
    format_ = PixelFormat::pf24bit;
    palette_.clear(); // 24-bit colours need no palette
}

} // namespace tolmarin
