#pragma once
// One colour channel of a bit-field pixel (16 or 32 bits): which bits hold it and how its value
// becomes an 8-bit level. Shared by the pixel-format conversion and the BMP decoder.
#include <cstdint>

namespace tolmarin {

// The channel is the run of set bits that starts at the mask's lowest set bit; further bits of an
// unusual, split mask are not part of it. Its value widens to 8 bits as the system's own drawing does,
// so that a picture shown as it is and the same picture shrunk show the same colours: the value goes
// to the top of the byte and its top bits are repeated once below it (5 bits: (v << 3) | (v >> 2);
// 6 bits: (v << 2) | (v >> 4)). A channel of more than 8 bits keeps its top 8.
class ChannelMask {
public:
    explicit ChannelMask(std::uint32_t mask) {
        if (mask == 0) return;
        while (((mask >> shift_) & 1u) == 0)
            ++shift_;
        while (shift_ + bits_ < 32 && ((mask >> (shift_ + bits_)) & 1u) != 0)
            ++bits_;
    }

    // The channel's 8-bit level; a channel without bits is 0.
    std::uint8_t level(std::uint32_t pixel) const {
        if (bits_ == 0) return 0;
        if (bits_ >= 8) return static_cast<std::uint8_t>(pixel >> (shift_ + bits_ - 8));
        const std::uint32_t top = ((pixel >> shift_) << (8 - bits_)) & (0xFFu << (8 - bits_)) & 0xFFu;
        return static_cast<std::uint8_t>(top | (top >> bits_));
    }

private:
    int shift_ = 0;
    int bits_ = 0;
};

// The three channel masks of a bit-field pixel.
struct ChannelMasks {
    std::uint32_t red = 0, green = 0, blue = 0;
    friend bool operator==(const ChannelMasks&, const ChannelMasks&) = default;
};

// The common layouts: 16 bits 5-5-5 (the top bit unused; what a 16-bit pixel without bit fields is),
// 16 bits 5-6-5, and 32 bits of blue, green, red and an unused top byte (a 32-bit pixel without bit
// fields).
constexpr ChannelMasks kRgb555Masks{0x7C00, 0x03E0, 0x001F};
constexpr ChannelMasks kRgb565Masks{0xF800, 0x07E0, 0x001F};
constexpr ChannelMasks kBgrx32Masks{0xFF0000, 0xFF00, 0xFF};

} // namespace tolmarin
