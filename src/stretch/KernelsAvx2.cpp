// The fast kernels for AVX2, chosen at run time where the processor has it. On 64-bit Windows the compiler
// cannot align the stack to 32 bytes, yet spills 256-bit vectors with aligned moves; the Windows builds
// have the assembler turn every aligned vector move into an unaligned one (see CMakeLists.txt), which
// costs nothing on processors with AVX2 and makes those spills safe.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Processor.h"
#include "stretch/StretchKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace tolmarin::stretch {

namespace avx2 {
namespace {

constexpr int kGroup = 32;

struct Ops {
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
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V mulhi16u(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V madd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    static V packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
    static V packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
    template <int N> static V sll32(V a) { return _mm256_slli_epi32(a, N); }
    template <int N> static V sra32(V a) { return _mm256_srai_epi32(a, N); }
};

#include "stretch/StretchKernels.inc"

} // namespace
} // namespace avx2
} // namespace tolmarin::stretch

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tolmarin::stretch {

// The caller checks that the processor has AVX2 before using them.
const Kernels* avx2Kernels() { return &avx2::kernels; }

} // namespace tolmarin::stretch

#else

namespace tolmarin::stretch {
const Kernels* avx2Kernels() { return nullptr; }
} // namespace tolmarin::stretch

#endif
