#include "graphics/Bitmap.h"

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
} // namespace

void Bitmap::setSize(int width, int height) {
    if (width < 0 || height < 0) throw Error("Invalid bitmap size");
    const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * bitsPerPixel(format_);
    const std::uint64_t stride = ((rowBits + 31) / 32) * 4;
    if (stride * static_cast<std::uint64_t>(height) > kMaxImageBytes) throw Error("Bitmap is too large");
    width_ = width;
    height_ = height;
    stride_ = static_cast<std::size_t>(stride);
    pixels_.assign(stride_ * static_cast<std::size_t>(height), 0);
}

} // namespace tolmarin
