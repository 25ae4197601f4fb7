#pragma once
// The vector kernels of the fast passes and the per-axis tables they read. This header is included by
// the translation units compiled for one instruction set each, so it pulls in no library templates:
// those units must not emit code that other units could end up sharing.
#include <cstddef>
#include <cstdint>

namespace tolmarin::stretch {

// One destination pixel of a reduction of at most 64 source pixels. Its sum is
//   0x20000 + (sum of levels j in [wholeFirst, wholeEnd)) * 2^18 - startCut + endFraction * level(wholeEnd)
// where startCut, the part of pixel wholeFirst that belongs to the pixel before, is that pixel's end
// product (startFraction * level(wholeFirst)) when subtractStart is set. A start pixel whose weight is
// 0 is left out of the whole range, and an end fraction of 0 reads nothing.
struct ReduceSpan {
    std::uint32_t wholeFirst;
    std::uint32_t wholeEnd;
    std::uint32_t endFraction;
    std::uint32_t subtractStart;
};

// One destination pixel of a cubic pass: the four taps, clamped, and their weights split for the
// kernels' multiply-adds, w = coarse * 2^b + fine with b the kernel set's cubicFineBits. Coarse parts
// are packed in pairs of 16 bits (tap 0 in the low half), fine parts alike, or, where b is 6, in pairs of
// bytes (tap 0 in the low byte) repeated in both halves.
struct CubicSpan {
    std::uint32_t taps[4];
    std::int32_t coarse01, coarse23, fine01, fine23;
};

// A width reduction prepared for a kernel that narrows rows where they lie, without transposing them.
// Every whole source pixel of a destination pixel weighs 2^18, so its bytes are summed per channel first
// and the sum is shifted once; only the two cut pixels are multiplied by their fractions.
struct NarrowSpan {
    std::uint32_t first;   // the span's first whole pixel, in bytes of the row
    std::uint32_t length;  // bytes of its whole pixels: at most 3 * 64
    std::uint32_t endByte; // the end cut pixel, in bytes (a pixel of the row even where its fraction is 0)
};

struct NarrowPlan {
    const NarrowSpan* spans;
    std::uint32_t count;    // destination pixels
    std::uint32_t rowBytes; // of a source row
    // Spans from `safeSpans` on would read past the row's end in whole steps of 16 bytes; they read a copy
    // of the row from byte `tailStart` on, padded with zeros.
    std::uint32_t safeSpans, tailStart;
    std::uint32_t factor;
    // Per destination byte, padded to paddedCount(3 * count) + 32: the end cut's fraction, and the start
    // cut's (the end fraction of the destination pixel before, where it cuts the same source pixel; 0
    // where the start pixel is whole or left out).
    const std::uint32_t* endFractions;
    const std::uint32_t* startFractions;
    // Scratch for two rows at a time: the whole pixels' sums per destination byte (as endFractions), the
    // end cut pixels' levels from byte 3 on (bytes 0 to 2 zero: the start cut of the first destination
    // pixel), and the copies of the rows' tails.
    std::uint32_t* wholeSums[2];
    std::uint8_t* cutLevels[2];
    std::uint8_t* tails[2];
};

using NarrowRows = void (*)(const NarrowPlan& plan, const std::uint8_t* const* rows, std::uint8_t* const* out,
                            int count);

// A kernel set for one instruction set. Buffers of 16-bit sums and 32-bit products are laid out in the
// kernels' own lane order and padded to a whole number of vectors (`paddedCount`).
struct Kernels {
    int group;         // rows per horizontal group
    int cubicFineBits; // how the cubic weights are split (CubicSpan)

    // out[(b - begin) * group + r] = rows[r][b] for b in [begin, begin + count); rowBytes >= 16. May write
    // up to 16 columns past the end of `out`'s range.
    void (*transposeIn)(const std::uint8_t* const* rows, std::size_t rowBytes, std::size_t begin,
                        std::size_t count, std::uint8_t* out);
    // rows[r][begin + i] = in[i * group + r] for i in [0, count); count >= 16.
    void (*transposeOut)(const std::uint8_t* in, std::size_t count, std::uint8_t* const* rows,
                         std::size_t begin);

    // Horizontal passes on transposed columns: pixel j of the group is the 3 * group bytes at
    // columns + 3 * j * group; destination pixel k goes to out + 3 * k * group.
    // `carry` (3 * 32 words) holds the start cuts from one call to the next along the same rows.
    void (*reduceColumns)(const std::uint8_t* columns, const ReduceSpan* spans, std::size_t count,
                          std::uint32_t factor, std::uint8_t* out, std::uint32_t* carry);
    void (*cubicColumns)(const std::uint8_t* columns, const CubicSpan* spans, std::size_t count,
                         std::uint8_t* out);

    // Vertical passes on rows of n bytes.
    // `ahead`, the source row that comes next into use (or null), is fetched into the cache meanwhile.
    void (*cubicRow)(std::uint8_t* out, const std::uint8_t* const* rows, const CubicSpan& span, std::size_t n,
                     const std::uint8_t* ahead);
    // sums = row (first) or sums += row, as 16-bit lanes.
    void (*sumRow)(std::uint16_t* sums, const std::uint8_t* row, std::size_t n, bool first);
    // products = row * fraction, as 32-bit lanes.
    void (*productRow)(std::uint32_t* products, const std::uint8_t* row, std::uint32_t fraction,
                       std::size_t n);
    // out = ((0x20000 + sums * 2^18 - startCut + endProducts) * factor) >> 40; null cuts count as 0.
    void (*finishRow)(std::uint8_t* out, const std::uint16_t* sums, const std::uint32_t* startCut,
                      const std::uint32_t* endProducts, std::uint32_t factor, std::size_t n);

    // The width reduction of `count` rows where they lie: out[r] = rows[r] narrowed. Null where the
    // instruction set has no byte shuffle; the transposed columns (reduceColumns) serve there.
    NarrowRows narrowRows;
};

inline std::size_t paddedCount(std::size_t n) { return (n + 31) / 32 * 32; }

// The kernels of each set, for kernelsFor; null where the build has none.
const Kernels* sse2Kernels();
const Kernels* avx2Kernels();

} // namespace tolmarin::stretch
