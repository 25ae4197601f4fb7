// The row conversions for AVX2, chosen at run time where the processor has it (see the stretch filter's
// AVX2 kernels for how the Windows builds keep vector spills safe).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/RowKernels.h"
#include "platform/Processor.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace tolmarin::graphics {

namespace {

#include "graphics/RowKernelsPlain.inc"

// Within each 128-bit lane, the low three bytes of its four 32-bit pixels moved to its first 12 bytes.
inline __m256i packLanes(__m256i v) {
    const __m256i order = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(v, order);
}

inline void storeLow(std::uint8_t* target, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm256_castsi256_si128(v));
}
inline void storeHigh(std::uint8_t* target, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm256_extracti128_si256(v, 1));
}

KERNEL_ENTRY void bgrx32(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels) {
    std::size_t x = 0;
    // Eight pixels give 24 bytes, stored as two 16-byte halves: 4 bytes of room past them are needed.
    for (; x + 10 <= pixels; x += 8) {
        const __m256i packed =
            packLanes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * x)));
        storeLow(target + 3 * x, packed);
        storeHigh(target + 3 * x + 12, packed);
    }
    plainBgrx32(source + 4 * x, target + 3 * x, pixels - x);
}

// Sixteen 16-bit pixels whose blue, green and red levels are in 16-bit lanes, stored as 48 bytes with
// room for 4 more.
inline void storeSixteen(__m256i blue, __m256i green, __m256i red, std::uint8_t* target) {
    const __m256i blueGreen = _mm256_or_si256(blue, _mm256_slli_epi16(green, 8));
    // The unpacks work within lanes: low holds pixels 0-3 and 8-11, high pixels 4-7 and 12-15.
    const __m256i low = packLanes(_mm256_unpacklo_epi16(blueGreen, red));
    const __m256i high = packLanes(_mm256_unpackhi_epi16(blueGreen, red));
    storeLow(target, low);
    storeLow(target + 12, high);
    storeHigh(target + 24, low);
    storeHigh(target + 36, high);
}

inline __m256i widen5(__m256i v) { return _mm256_or_si256(_mm256_slli_epi16(v, 3), _mm256_srli_epi16(v, 2)); }

KERNEL_ENTRY void rgb565(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels) {
    const __m256i five = _mm256_set1_epi16(0x1F), six = _mm256_set1_epi16(0x3F);
    std::size_t x = 0;
    for (; x + 18 <= pixels; x += 16) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 2 * x));
        const __m256i g = _mm256_and_si256(_mm256_srli_epi16(p, 5), six);
        storeSixteen(widen5(_mm256_and_si256(p, five)),
                     _mm256_or_si256(_mm256_slli_epi16(g, 2), _mm256_srli_epi16(g, 4)),
                     widen5(_mm256_srli_epi16(p, 11)), target + 3 * x);
    }
    plainRgb565(source + 2 * x, target + 3 * x, pixels - x);
}

KERNEL_ENTRY void rgb555(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels) {
    const __m256i five = _mm256_set1_epi16(0x1F);
    std::size_t x = 0;
    for (; x + 18 <= pixels; x += 16) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 2 * x));
        storeSixteen(widen5(_mm256_and_si256(p, five)),
                     widen5(_mm256_and_si256(_mm256_srli_epi16(p, 5), five)),
                     widen5(_mm256_and_si256(_mm256_srli_epi16(p, 10), five)), target + 3 * x);
    }
    plainRgb555(source + 2 * x, target + 3 * x, pixels - x);
}

// A gather of eight colours is slower here than eight loads: 8-bit rows keep the plain conversion.
constexpr RowKernels kKernels{bgrx32, rgb565, rgb555, plainIndexed8};

} // namespace

// The caller checks that the processor has AVX2 before using them.
const RowKernels* avx2RowKernels() { return &kKernels; }

} // namespace tolmarin::graphics

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace tolmarin::graphics {
const RowKernels* avx2RowKernels() { return nullptr; }
} // namespace tolmarin::graphics

#endif
