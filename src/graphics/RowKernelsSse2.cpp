// The row conversions for SSE2, which every processor either Windows build runs on has.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/RowKernels.h"
#include "platform/Processor.h"

#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>

#if defined(__i386__) && !defined(__SSE2__)
#define SSE2_TARGET_PUSHED
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse2")
#endif
#endif

namespace tolmarin::graphics {

namespace {

#include "graphics/RowKernelsPlain.inc"

// Four pixels of blue, green, red and a fourth byte, one per 32-bit lane, as 12 bytes at `target`,
// which must have 14 bytes of room: the two bytes after the twelve are written with garbage.
inline void storeFour(__m128i v, std::uint8_t* target) {
    constexpr int kHighByte = static_cast<int>(0xFF000000u);
    // Each 64-bit lane: its low pixel, and its high pixel moved down next to it (6 bytes).
    const __m128i low = _mm_and_si128(v, _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF));
    const __m128i high =
        _mm_and_si128(_mm_srli_epi64(v, 8), _mm_set_epi32(0xFFFF, kHighByte, 0xFFFF, kHighByte));
    const __m128i packed = _mm_or_si128(low, high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 6), _mm_unpackhi_epi64(packed, packed));
}

KERNEL_ENTRY void bgrx32(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels) {
    std::size_t x = 0;
    for (; x + 5 <= pixels; x += 4)
        storeFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x)), target + 3 * x);
    plainBgrx32(source + 4 * x, target + 3 * x, pixels - x);
}

// Eight 16-bit pixels whose blue, green and red levels are in 16-bit lanes, stored as 24 bytes with room
// for 2 more.
inline void storeEight(__m128i blue, __m128i green, __m128i red, std::uint8_t* target) {
    const __m128i blueGreen = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
    storeFour(_mm_unpacklo_epi16(blueGreen, red), target);
    storeFour(_mm_unpackhi_epi16(blueGreen, red), target + 12);
}

// A 5-bit level in each 16-bit lane widened to 8 bits: (v << 3) | (v >> 2).
inline __m128i widen5(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2)); }

KERNEL_ENTRY void rgb565(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels) {
    const __m128i five = _mm_set1_epi16(0x1F), six = _mm_set1_epi16(0x3F);
    std::size_t x = 0;
    for (; x + 9 <= pixels; x += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * x));
        const __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), six);
        storeEight(widen5(_mm_and_si128(p, five)), _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4)),
                   widen5(_mm_srli_epi16(p, 11)), target + 3 * x);
    }
    plainRgb565(source + 2 * x, target + 3 * x, pixels - x);
}

KERNEL_ENTRY void rgb555(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels) {
    const __m128i five = _mm_set1_epi16(0x1F);
    std::size_t x = 0;
    for (; x + 9 <= pixels; x += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * x));
        storeEight(widen5(_mm_and_si128(p, five)), widen5(_mm_and_si128(_mm_srli_epi16(p, 5), five)),
                   widen5(_mm_and_si128(_mm_srli_epi16(p, 10), five)), target + 3 * x);
    }
    plainRgb555(source + 2 * x, target + 3 * x, pixels - x);
}

constexpr RowKernels kKernels{bgrx32, rgb565, rgb555, plainIndexed8};

} // namespace

const RowKernels* sse2RowKernels() { return &kKernels; }

} // namespace tolmarin::graphics

#if defined(SSE2_TARGET_PUSHED)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#else

namespace tolmarin::graphics {
const RowKernels* sse2RowKernels() { return nullptr; }
} // namespace tolmarin::graphics

#endif
