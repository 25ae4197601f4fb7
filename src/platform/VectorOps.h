#pragma once
// The vector operations the kernels are written over, one struct per instruction set: each kernel body
// (the stretch filter's, the bitmap rows') is written once over `Ops` and compiled once per set, in a
// unit of its own between KERNEL_TARGET_BEGIN(set) and KERNEL_TARGET_END() (platform/Processor.h).
//
// Vectors are 16 bytes (SSE2) or 32 (AVX2). The AVX2 operations that work within 128-bit lanes (unpacks,
// packs, shifts by bytes) do so on both lanes at once, so a body written for one lane runs on two.
// Everything here is in an unnamed namespace and inline: each unit gets its own copy, compiled for its
// own set, and no unit shares one compiled for another.
#include <cstddef>
#include <cstdint>

#include "platform/Processor.h"

#if KERNELS_X86

#include <immintrin.h>

namespace tolmarin::simd {
namespace {

KERNEL_TARGET_BEGIN(sse2)

struct Sse2 {
    using V = __m128i;
    static constexpr int kBytes = 16;
    static V load(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
    static void store(void* p, V v) { _mm_storeu_si128(static_cast<V*>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V set16(int x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static V set32(int x) { return _mm_set1_epi32(x); }
    static V lo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V hi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V lo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V hi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V lo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V hi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V lo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V hi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
    // 16 bytes of row i at offset q.
    static V loadRows(const std::uint8_t* const* rows, int i, std::size_t q) { return load(rows[i] + q); }
    static void storeRows(std::uint8_t* const* rows, int i, std::size_t q, V v) { store(rows[i] + q, v); }
    // The normalising factor as multiplyShift40 wants it.
    static V factor(std::uint32_t f) { return set32(static_cast<int>(f)); }
    // Bits 40..47 of the 64-bit products of 32-bit lanes with the factor.
    static V multiplyShift40(V sum, V f) {
        const V even = _mm_mul_epu32(sum, f);
        const V odd = _mm_mul_epu32(_mm_srli_epi64(sum, 32), f);
        return _mm_or_si128(_mm_srli_epi64(even, 40),
                            _mm_and_si128(_mm_srli_epi64(odd, 8), _mm_set_epi32(-1, 0, -1, 0)));
    }
    template <int N> static V sll16(V a) { return _mm_slli_epi16(a, N); }
    template <int N> static V srl16(V a) { return _mm_srli_epi16(a, N); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static V mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V mulhi16u(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V madd(V a, V b) { return _mm_madd_epi16(a, b); }
    // No multiply-add of bytes (that came with SSSE3).
    static constexpr bool kByteMultiplyAdd = false;
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    static V packs32(V a, V b) { return _mm_packs_epi32(a, b); }
    static V packus16(V a, V b) { return _mm_packus_epi16(a, b); }
    template <int N> static V sll32(V a) { return _mm_slli_epi32(a, N); }
    template <int N> static V sra32(V a) { return _mm_srai_epi32(a, N); }

    // The four pixels of 128-bit lane L (blue, green, red and an unused byte in each 32-bit element) as
    // 12 bytes at `target`, followed by kBgrSlack bytes of garbage, for which there must be room.
    static constexpr int kBgrSlack = 2;
    template <int L> static void storeBgr(std::uint8_t* target, V v) {
        static_assert(L == 0);
        constexpr int kHighByte = static_cast<int>(0xFF000000u);
        // Each 64-bit half: its low pixel, and its high pixel moved down next to it (6 bytes).
        const V low = _mm_and_si128(v, _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF));
        const V high =
            _mm_and_si128(_mm_srli_epi64(v, 8), _mm_set_epi32(0xFFFF, kHighByte, 0xFFFF, kHighByte));
        const V packed = _mm_or_si128(low, high);
        _mm_storel_epi64(reinterpret_cast<V*>(target), packed);
        _mm_storel_epi64(reinterpret_cast<V*>(target + 6), _mm_unpackhi_epi64(packed, packed));
    }
};

KERNEL_TARGET_END()

KERNEL_TARGET_BEGIN(avx2)

struct Avx2 {
    using V = __m256i;
    static constexpr int kBytes = 32;
    static V load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
    static void store(void* p, V v) { _mm256_storeu_si256(static_cast<V*>(p), v); }
    static V zero() { return _mm256_setzero_si256(); }
    static V set16(int x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static V set32(int x) { return _mm256_set1_epi32(x); }
    static V lo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V hi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V lo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V hi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V lo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V hi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V lo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V hi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
    // 16 bytes of rows i and i + 16 at offset q, in the low and high lane.
    static V loadRows(const std::uint8_t* const* rows, int i, std::size_t q) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + q));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i + 16] + q));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
    static void storeRows(std::uint8_t* const* rows, int i, std::size_t q, V v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[i] + q), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[i + 16] + q), _mm256_extracti128_si256(v, 1));
    }
    // The factor times 2^8 (below 2^31), so that the level is the top 16 bits of each product.
    static V factor(std::uint32_t f) { return set32(static_cast<int>(f << 8)); }
    // ((sum * f) >> 40) = ((sum * (f << 8)) >> 48): the high halves of the products, blended, >> 16.
    static V multiplyShift40(V sum, V f) {
        const V even = _mm256_mul_epu32(sum, f);
        const V odd = _mm256_mul_epu32(_mm256_srli_epi64(sum, 32), f);
        return _mm256_srli_epi32(_mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA), 16);
    }
    template <int N> static V sll16(V a) { return _mm256_slli_epi16(a, N); }
    template <int N> static V srl16(V a) { return _mm256_srli_epi16(a, N); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V mulhi16u(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V madd(V a, V b) { return _mm256_madd_epi16(a, b); }
    // Unsigned bytes of a times signed bytes of b, neighbouring products added into 16 bits (saturated).
    static constexpr bool kByteMultiplyAdd = true;
    static V maddubs(V a, V b) { return _mm256_maddubs_epi16(a, b); }
    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    static V packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
    static V packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
    template <int N> static V sll32(V a) { return _mm256_slli_epi32(a, N); }
    template <int N> static V sra32(V a) { return _mm256_srai_epi32(a, N); }

    // As Sse2::storeBgr: a byte shuffle moves each lane's three low bytes of its four pixels to the lane's
    // first 12 bytes, and the lane is stored whole.
    static constexpr int kBgrSlack = 4;
    template <int L> static void storeBgr(std::uint8_t* target, V v) {
        const V order = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                         0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const V packed = _mm256_shuffle_epi8(v, order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                         L == 0 ? _mm256_castsi256_si128(packed) : _mm256_extracti128_si256(packed, 1));
    }
};

KERNEL_TARGET_END()

} // namespace
} // namespace tolmarin::simd

#endif
