/*
 * Turns rows of one layout and width into blue, green, red bytes. The constructor packs the
 * palette into colours_ and picks a kind once: a shared kernel for 8-bit indices and the common
 * 32- and 16-bit masks, a plain copy for 24 bits, a bit-unpacking loop for smaller indices and a
 * per-channel loop for other masks.
 */
#include "graphics/RowConverter.h"

#include <cstring>

namespace tolmarin::graphics {

RowConverter::RowConverter(const RowLayout& layout, int width)
    : bits_(layout.bits), width_(width), red_(layout.masks.red), green_(layout.masks.green),
      blue_(layout.masks.blue) {
    // Entries past 256 are ignored; indices past the palette keep the zero colour, black.
    for (std::size_t i = 0; i < layout.palette.size() && i < colours_.size(); ++i) {
        const PaletteEntry& entry = layout.palette[i];
        // Packed so that its little-endian bytes are blue, green, red, 0, and a four-byte copy of
        // it writes them in row order.
        colours_[i] = entry.blue | entry.green << 8 | entry.red << 16;
    }
    // The common layouts have kernels of their own; the general rule takes the rest.
    if (bits_ == 8)
        kind_ = Kind::indexed8;
    else if (bits_ < 8)
        kind_ = Kind::palette;
    else if (bits_ == 24)
        kind_ = Kind::copy;
    else if (bits_ == 32 && layout.masks == kBgrx32Masks)
        convert_ = bestRowKernels().bgrx32;
    else if (bits_ == 16 && layout.masks == kRgb555Masks)
        convert_ = bestRowKernels().rgb555;
    else if (bits_ == 16 && layout.masks == kRgb565Masks)
        convert_ = bestRowKernels().rgb565;
    else
        kind_ = Kind::masked;
}

void RowConverter::operator()(const std::uint8_t* source, std::uint8_t* target) const {
    const int width = width_;
    switch (kind_) {
    case Kind::palette: {
        const auto index = [&](int x) -> unsigned {
            switch (bits_) {
            // Leftmost pixel in the high bits: x = 10 reads byte 1, bit 5.
            case 1: return (source[x >> 3] >> (7 - (x & 7))) & 1u;
            case 4: return (x & 1) ? (source[x >> 1] & 0x0Fu) : (source[x >> 1] >> 4);
            default: return source[x];
            }
        };
        // Four bytes a pixel, the fourth overwritten by the next pixel; the last one takes three.
        for (int x = 0; x < width - 1; ++x)
            std::memcpy(target + 3 * x, &colours_[index(x)], 4);
        // The last pixel goes byte by byte, so nothing is written past 3 * width bytes.
        const std::uint32_t last = colours_[index(width - 1)];
        target[3 * (width - 1)] = static_cast<std::uint8_t>(last);
        target[3 * (width - 1) + 1] = static_cast<std::uint8_t>(last >> 8);
        target[3 * (width - 1) + 2] = static_cast<std::uint8_t>(last >> 16);
        break;
    }
    case Kind::indexed8:
        bestRowKernels().indexed8(source, target, static_cast<std::size_t>(width), colours_.data());
        break;
    case Kind::copy: std::memcpy(target, source, 3 * static_cast<std::size_t>(width)); break;
    case Kind::kernel: convert_(source, target, static_cast<std::size_t>(width)); break;
    case Kind::masked: // any other masks, one channel at a time
        for (int x = 0; x < width; ++x, target += 3) {
            std::uint32_t pixel;
            if (bits_ == 16) {
                pixel = source[2 * x] | (source[2 * x + 1] << 8);
            } else {
                const std::uint8_t* p = source + 4 * x;
                // Read little-endian; the top byte is widened before its shift so it does not
                // shift into int's sign bit.
                pixel = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
            }
            target[0] = blue_.level(pixel);
            target[1] = green_.level(pixel);
            target[2] = red_.level(pixel);
        }
        break;
    }
}

} // namespace tolmarin::graphics
