/*
 * Sizes and converts a Bitmap's pixels. resize checks the picture limits, pads each row to four
 * bytes and reuses the buffer when the byte count is unchanged; setSize clears the pixels and
 * setSizeToOverwrite clears only each row's padding. setPixelFormat converts a non-empty bitmap to
 * 24 bits by drawing every row into a new bitmap through graphics::RowConverter and then taking
 * its fields.
 */
#include "graphics/Bitmap.h"

#include "graphics/RowConverter.h"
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
    // Reached only for a value outside the enum's named ones.
    return 24;
}

void Bitmap::setSize(int width, int height) { resize(width, height, true); }

void Bitmap::setSizeToOverwrite(int width, int height) {
    resize(width, height, false);
    // Bytes of a row that pixels occupy, e.g. width 3 at 4 bits: (12 + 7) / 8 = 2, so with stride
    // 4 bytes 2 and 3 are cleared.
    const std::size_t used = (static_cast<std::size_t>(width_) * bitsPerPixel(format_) + 7) / 8;
    for (int y = 0; y < height_ && used < stride_; ++y)
        std::fill(scanLine(y) + used, scanLine(y) + stride_, std::uint8_t{0});
}

void Bitmap::resize(int width, int height, bool cleared) {
    if (width < 0 || height < 0) throw Error("ビットマップの大きさが正しくありません");
    if (!withinPictureLimits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
        throw Error("ビットマップ画像が大きすぎます");
    const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * bitsPerPixel(format_);
    // Bits rounded up to whole 32-bit words, e.g. width 5 at 24 bits: 120 bits, (120 + 31) / 32 =
    // 4 words, 16 bytes.
    const std::uint64_t stride = ((rowBits + 31) / 32) * 4;
    width_ = width;
    height_ = height;
    stride_ = static_cast<std::size_t>(stride);
    const std::size_t size = stride_ * static_cast<std::size_t>(height);
    // Equal byte counts reuse the buffer even when the extents differ.
    if (pixels_.size() == size) {
        if (cleared) std::fill(pixels_.data(), pixels_.data() + size, std::uint8_t{0});
        return;
    }
    pixels_ = PixelBuffer(); // the old pixels go first, so that both are never held at once
    pixels_ = PixelBuffer(size, cleared);
}

void Bitmap::setPixelFormat(PixelFormat format) {
    if (format == format_) return;
    if (empty()) {
        // Nothing to convert: the bitmap only takes the format for the pixels it will get.
        format_ = format;
        // Recomputes the stride for the new bits per pixel.
        setSize(width_, height_);
        return;
    }
    if (format != PixelFormat::pf24bit) throw Error("このビットマップの色数は変換できません");

    Bitmap result;
    result.setSize(width_, height_); // a new bitmap is 24-bit; checks the size before any work

    // 16-bit pixels use the bitmap's own masks.
    const ChannelMasks masks = format_ == PixelFormat::pf15bit   ? kRgb555Masks
                               : format_ == PixelFormat::pf32bit ? kBgrx32Masks
                                                                 : ChannelMasks{redMask, greenMask, blueMask};
    const graphics::RowLayout layout{.bits = bitsPerPixel(format_), .masks = masks, .palette = palette_};
    const graphics::RowConverter convert(layout, width_);
    for (int y = 0; y < height_; ++y)
        convert(scanLine(y), result.scanLine(y));

    width_ = result.width_;
    height_ = result.height_;
    stride_ = result.stride_;
    pixels_ = std::move(result.pixels_);
    format_ = PixelFormat::pf24bit;
    palette_.clear(); // 24-bit colours need no palette
}

} // namespace tolmarin
