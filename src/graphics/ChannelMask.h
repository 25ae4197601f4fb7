#pragma once
// One colour channel of a bit-field pixel (16 or 32 bits): which bits hold it and how its value
// becomes an 8-bit level. Shared by the pixel-format conversion and the BMP decoder.
#include <cstdint>

namespace tolmarin {

class ChannelMask {
public:
    explicit ChannelMask(std::uint32_t mask) : mask_(mask) {
        if (mask_ == 0) return;
        while (((mask_ >> shift_) & 1u) == 0)
            ++shift_;
        max_ = mask_ >> shift_;
    }

    // The channel's level scaled to 0..255, rounded to nearest; a channel without bits is 0.
    std::uint8_t level(std::uint32_t pixel) const {
        if (max_ == 0) return 0;
        const std::uint64_t value = (pixel & mask_) >> shift_;
        return static_cast<std::uint8_t>((value * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_;
    int shift_ = 0;
    std::uint64_t max_ = 0;
};

} // namespace tolmarin
