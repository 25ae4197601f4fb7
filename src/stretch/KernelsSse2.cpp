// The fast kernels for SSE2, which every processor either Windows build runs on has.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "platform/Processor.h"
#include "stretch/StretchKernels.h"

#if defined(__i386__) && !defined(__SSE2__)
#define SSE2_TARGET_PUSHED
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse2")
#endif
#endif

namespace tolmarin::stretch {

namespace sse2 {
namespace {

constexpr int kGroup = 16;

struct Ops {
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
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static V mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V mulhi16u(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V madd(V a, V b) { return _mm_madd_epi16(a, b); }
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    static V packs32(V a, V b) { return _mm_packs_epi32(a, b); }
    static V packus16(V a, V b) { return _mm_packus_epi16(a, b); }
    template <int N> static V sll32(V a) { return _mm_slli_epi32(a, N); }
    template <int N> static V sra32(V a) { return _mm_srai_epi32(a, N); }
};

// Without a byte shuffle the width reduction takes the transposed columns.
constexpr NarrowRows kNarrowRows = nullptr;

#include "stretch/StretchKernels.inc"

} // namespace
} // namespace sse2
} // namespace tolmarin::stretch

#if defined(SSE2_TARGET_PUSHED)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace tolmarin::stretch {

const Kernels* sse2Kernels() { return &sse2::kernels; }

} // namespace tolmarin::stretch
