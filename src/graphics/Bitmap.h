#pragma once
// The program's bitmap: extents, pixel format, optional palette and rows of pixels, top row first,
// each row padded to four bytes (the layout of a Windows DIB, so the window draws it directly).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/ChannelMask.h"

namespace tolmarin {

// Pictures with more pixels than this are refused before any pixel memory is reserved: no picture a
// user previews comes near, and a hostile header must not make us reserve gigabytes. At most 1 GiB of
// pixels in any format.
constexpr std::uint64_t kMaxBitmapPixels = 1ull << 28;
// Nor is any picture wider than this: no screen, camera or panorama comes near, and a preview, which
// holds a few rows of a picture at a time, keeps within a few MiB whatever the picture's height.
constexpr int kMaxBitmapWidth = 1 << 20;

// The one limits check of every picture, bitmap or not, made from the extents its header declares
// before anything is decoded: within the width limit and at most maxPixels pixels.
constexpr bool withinPictureLimits(std::uint64_t width, std::uint64_t height,
                                   std::uint64_t maxPixels = kMaxBitmapPixels) {
    return width <= static_cast<std::uint64_t>(kMaxBitmapWidth) &&
           (width == 0 || height <= maxPixels / width);
}

// The extents of a picture, in pixels.
struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

enum class PixelFormat { pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

int bitsPerPixel(PixelFormat format);

struct PaletteEntry {
    std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    bool operator==(const PaletteEntry&) const = default;
};

// The pixel bytes of a bitmap. A copy copies them. They are made cleared, or, for a bitmap whose every
// byte is written next, as the memory comes: clearing tens of megabytes that are overwritten at once
// costs a pass over them.
class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(std::size_t size, bool cleared)
        : data_(size == 0 ? nullptr
                : cleared ? new std::uint8_t[size]()
                          : new std::uint8_t[size]),
          size_(size) {}
    PixelBuffer(const PixelBuffer& other) : PixelBuffer(other.size_, false) {
        std::copy_n(other.data(), size_, data());
    }
    PixelBuffer(PixelBuffer&& other) noexcept
        : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
    PixelBuffer& operator=(PixelBuffer other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

class Bitmap {
public:
    Bitmap() = default;

    bool empty() const { return width_ <= 0 || height_ <= 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    // New extents keep the pixel format and palette; the pixels after a change are unspecified.
    // Throws Error when the image would have more than kMaxBitmapPixels pixels or be wider than
    // kMaxBitmapWidth.
    void setSize(int width, int height);
    // The same for a bitmap whose every pixel the caller writes next: the pixels are left as the memory
    // comes, only the padding at the end of each row is cleared.
    void setSizeToOverwrite(int width, int height);

    PixelFormat pixelFormat() const { return format_; }
    // Converts the pixels to the new format. To pf24bit from any format: every pixel becomes its colour
    // as blue, green, red bytes as graphics::RowConverter gives them, and the palette is released.
    // An empty bitmap takes any format (nothing to convert); other conversions throw Error.
    void setPixelFormat(PixelFormat format);

    const std::vector<PaletteEntry>& palette() const { return palette_; }
    void setPalette(std::vector<PaletteEntry> palette) { palette_ = std::move(palette); }

    // For 16-bit pixels: the channel masks (5-6-5 by default; pf15bit is always 5-5-5).
    std::uint32_t redMask = kRgb565Masks.red, greenMask = kRgb565Masks.green, blueMask = kRgb565Masks.blue;

    std::uint8_t* scanLine(int y) { return pixels_.data() + static_cast<std::size_t>(y) * stride_; }
    const std::uint8_t* scanLine(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * stride_;
    }
    std::size_t stride() const { return stride_; }

private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::pf24bit;
    std::size_t stride_ = 0;
    std::vector<PaletteEntry> palette_;
    PixelBuffer pixels_;

    void resize(int width, int height, bool cleared);
};

} // namespace tolmarin
