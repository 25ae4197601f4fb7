#pragma once
// Whole rows of the common 8-, 16- and 32-bit pixel layouts turned into blue, green, red bytes, with vector
// instructions where the processor has them. Every set gives the bytes of the plain one; the 5- and
// 6-bit channels widen as ChannelMask does, their top bits repeated below them.
#include <cstddef>
#include <cstdint>

#include "platform/Processor.h"

namespace tolmarin::graphics {

struct RowKernels {
    // `pixels` source pixels to 3 * pixels target bytes; nothing past them is written, nothing past
    // the source pixels read.
    using Convert = void (*)(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels);
    Convert bgrx32; // 32 bits: blue, green, red in the low three bytes, the top byte unused
    Convert rgb565; // 16 bits: red 0xF800, green 0x07E0, blue 0x001F
    Convert rgb555; // 16 bits: red 0x7C00, green 0x03E0, blue 0x001F, the top bit unused
    // 8 bits: each byte an index into `colours` (256 entries of blue, green, red in the low three
    // bytes, little-endian).
    void (*indexed8)(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels,
                     const std::uint32_t* colours);
};

// Null where the build or the processor does not have the set.
const RowKernels* rowKernels(KernelSet set);
// The kernels of bestKernelSet().
const RowKernels& bestRowKernels();

// The kernels of each instruction set, for rowKernels; null where the build has none.
const RowKernels* sse2RowKernels();
const RowKernels* avx2RowKernels();

} // namespace tolmarin::graphics
