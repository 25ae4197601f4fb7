#pragma once
// The one rule by which a row of pixels of any layout a bitmap or a bitmap file holds becomes blue,
// green, red bytes: the format conversion of a bitmap and the rows read from a file both use it, so a
// picture shown whole and the same picture shrunk show the same colours.
#include "graphics/Bitmap.h"
#include "graphics/ChannelMask.h"
#include "graphics/RowKernels.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tolmarin::graphics {

// The layout of a row's pixels: 1, 4 or 8 bits an index into the palette (the leftmost pixel in the
// high bits), 24 bits blue, green, red, or 16 and 32 bits with a mask for each channel.
struct RowLayout {
    int bits = 24;
    ChannelMasks masks;
    std::vector<PaletteEntry> palette;
};

class RowConverter {
public:
    // `width` pixels a row, at least one. An index past the palette has no colour of its own: it shows
    // black. A channel's value widens to 8 bits as ChannelMask says.
    RowConverter(const RowLayout& layout, int width);

    // Blue, green, red of each palette index (little-endian, the top byte 0).
    const std::array<std::uint32_t, 256>& colours() const { return colours_; }

    // One row: 3 * width bytes written to `target`, nothing past them; nothing past the row's pixels read.
    void operator()(const std::uint8_t* source, std::uint8_t* target) const;

private:
    enum class Kind { indexed8, palette, copy, kernel, masked };
    int bits_, width_;
    std::array<std::uint32_t, 256> colours_{};
    Kind kind_ = Kind::kernel;
    RowKernels::Convert convert_ = nullptr;
    ChannelMask red_, green_, blue_;
};

} // namespace tolmarin::graphics
