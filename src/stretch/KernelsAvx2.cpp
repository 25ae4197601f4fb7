// The fast kernels for AVX2, chosen at run time where the processor has it. On 64-bit Windows the compiler
// cannot align the stack to 32 bytes, yet spills 256-bit vectors with aligned moves; the Windows builds
// have the assembler turn every aligned vector move into an unaligned one (see CMakeLists.txt), which
// costs nothing on processors with AVX2 and makes those spills safe.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/VectorOps.h"
#include "stretch/StretchKernels.h"

#if KERNELS_X86

KERNEL_TARGET_BEGIN(avx2)

namespace tolmarin::stretch::avx2 {
namespace {

using Ops = simd::Avx2;
constexpr int kGroup = 32;

// ---- Width reduction where the rows lie ----------------------------------------------------------------
//
// Two rows at a time, one in each 128-bit lane, so that both take the same steps. A destination pixel's
// whole pixels are read in steps of 16 bytes; chunk m of a span begins with channel m % 3. A byte shuffle
// gathers the chunk's channel 0 into bytes 0..7 and channel 1 into bytes 8..15 (zeros elsewhere), and a
// sum of absolute differences against zero adds each half into a 64-bit lane: the channel sums. Channel
// 2 is the chunk's total less the two. The sums are exact (at most 64 * 255 per channel), so the result is
// the plain filter's bit for bit: that filter adds level * 2^18 for each whole pixel, and
// 2^18 * (l1 + l2 + ...) is the same integer as l1 * 2^18 + l2 * 2^18 + ...; its start weight
// 2^18 - f is taken here as a whole pixel less f * level, which is the same sum modulo 2^32, and the
// true sum is below 2^32 (at most 64 whole weights of level 255, plus the half-weight start).

// The shuffle of a chunk that begins with channel `phase`: channel 0 to bytes 0.., channel 1 to 8...
struct ChannelShuffles {
    alignas(16) std::uint8_t bytes[3][16];
    constexpr ChannelShuffles() : bytes{} {
        for (int phase = 0; phase < 3; ++phase) {
            int next[2] = {0, 8};
            for (int i = 0; i < 16; ++i)
                bytes[phase][i] = 0x80;
            for (int j = 0; j < 16; ++j) {
                const int channel = (phase + j) % 3;
                if (channel < 2) bytes[phase][next[channel]++] = static_cast<std::uint8_t>(j);
            }
        }
    }
};
constexpr ChannelShuffles kChannelShuffles;

// Bytes 0..15 are 0xFF, 16..31 zero: loading 16 bytes from 16 - n keeps the first n bytes of a chunk.
alignas(16) constexpr std::uint8_t kKeepFirst[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

inline __m256i bothLanes(const void* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
}

inline __m256i loadPair(const std::uint8_t* p0, const std::uint8_t* p1) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1)), 1);
}

// One chunk: channels 0 and 1 into `pair`, the total into `total`.
inline void addChunk(__m256i v, __m256i shuffle, __m256i& pair, __m256i& total) {
    const __m256i z = _mm256_setzero_si256();
    pair = _mm256_add_epi64(pair, _mm256_sad_epu8(_mm256_shuffle_epi8(v, shuffle), z));
    total = _mm256_add_epi64(total, _mm256_sad_epu8(v, z));
}

// Spans [k0, k1) of two rows whose bytes start at base0 and base1, which lie `shift` bytes before the
// rows' own bytes (0, or the start of the copied tails).
inline void sumSpans(const NarrowPlan& plan, std::uint32_t k0, std::uint32_t k1, const std::uint8_t* base0,
                     const std::uint8_t* base1, std::uint32_t shift, const std::uint8_t* ahead0,
                     const std::uint8_t* ahead1) {
    const __m256i shuffles[3] = {bothLanes(kChannelShuffles.bytes[0]), bothLanes(kChannelShuffles.bytes[1]),
                                 bothLanes(kChannelShuffles.bytes[2])};
    std::uint32_t* sums0 = plan.wholeSums[0];
    std::uint32_t* sums1 = plan.wholeSums[1];
    std::uint8_t* cuts0 = plan.cutLevels[0] + 3;
    std::uint8_t* cuts1 = plan.cutLevels[1] + 3;
    for (std::uint32_t k = k0; k < k1; ++k) {
        const NarrowSpan& span = plan.spans[k];
        const std::uint8_t* p0 = base0 + (span.first - shift);
        const std::uint8_t* p1 = base1 + (span.first - shift);
        if (ahead0) {
            _mm_prefetch(reinterpret_cast<const char*>(ahead0 + span.first), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead0 + span.first + 64), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead1 + span.first), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead1 + span.first + 64), _MM_HINT_T0);
        }
        __m256i pair = _mm256_setzero_si256(), total = _mm256_setzero_si256();
        const std::uint32_t whole = span.length / 16;
        std::uint32_t m = 0;
        for (; m + 3 <= whole; m += 3) {
            addChunk(loadPair(p0 + 16 * m, p1 + 16 * m), shuffles[0], pair, total);
            addChunk(loadPair(p0 + 16 * m + 16, p1 + 16 * m + 16), shuffles[1], pair, total);
            addChunk(loadPair(p0 + 16 * m + 32, p1 + 16 * m + 32), shuffles[2], pair, total);
        }
        // The last chunk, cut to the span's bytes (none where the span ends with a whole chunk), follows
        // none, one or two whole ones: m is a multiple of 3 here.
        const __m256i keep = bothLanes(kKeepFirst + 16 - span.length % 16);
        switch (whole - m) {
        case 0:
            addChunk(_mm256_and_si256(loadPair(p0 + 16 * m, p1 + 16 * m), keep), shuffles[0], pair, total);
            break;
        case 1:
            addChunk(loadPair(p0 + 16 * m, p1 + 16 * m), shuffles[0], pair, total);
            addChunk(_mm256_and_si256(loadPair(p0 + 16 * m + 16, p1 + 16 * m + 16), keep), shuffles[1], pair,
                     total);
            break;
        default:
            addChunk(loadPair(p0 + 16 * m, p1 + 16 * m), shuffles[0], pair, total);
            addChunk(loadPair(p0 + 16 * m + 16, p1 + 16 * m + 16), shuffles[1], pair, total);
            addChunk(_mm256_and_si256(loadPair(p0 + 16 * m + 32, p1 + 16 * m + 32), keep), shuffles[2], pair,
                     total);
            break;
        }
        // Per lane: pair = (c0, c1), total = (t, t') in 64-bit halves; c2 = t + t' - c0 - c1.
        const __m256i all = _mm256_add_epi64(total, _mm256_shuffle_epi32(total, 0x4E));
        const __m256i two = _mm256_add_epi64(pair, _mm256_shuffle_epi32(pair, 0x4E));
        const __m256i third = _mm256_slli_epi64(_mm256_sub_epi64(all, two), 32);
        // 32-bit elements (c0, c2, c1, c2) to (c0, c1, c2, c2); the fourth is overwritten by the next pixel.
        const __m256i sums = _mm256_shuffle_epi32(_mm256_or_si256(pair, third), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums0 + 3 * k), _mm256_castsi256_si128(sums));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums1 + 3 * k), _mm256_extracti128_si256(sums, 1));
        // The end cut pixel's three levels (and one byte more, overwritten by the next pixel).
        std::uint32_t cut0, cut1;
        std::memcpy(&cut0, base0 + (span.endByte - shift), 4);
        std::memcpy(&cut1, base1 + (span.endByte - shift), 4);
        std::memcpy(cuts0 + 3 * k, &cut0, 4);
        std::memcpy(cuts1 + 3 * k, &cut1, 4);
    }
}

inline __m256i eight(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

inline __m256i load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// One row's destination bytes from its sums and cut levels: per byte i,
// 0x20000 + sums[i] * 2^18 + end fraction * cut level - start fraction * the cut level before.
inline void finishNarrowRow(const NarrowPlan& plan, const std::uint32_t* sums, const std::uint8_t* cuts,
                            std::uint8_t* out) {
    const __m256i factor = Ops::factor(plan.factor);
    const __m256i start = _mm256_set1_epi32(0x20000);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const std::size_t n = 3 * static_cast<std::size_t>(plan.count);
    for (std::size_t b = 0; b < n; b += 32) {
        __m256i levels[4];
        for (std::size_t q = 0; q < 4; ++q) {
            const std::size_t i = b + 8 * q;
            __m256i sum = _mm256_add_epi32(_mm256_slli_epi32(load(sums + i), 18), start);
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(eight(cuts + 3 + i), load(plan.endFractions + i)));
            sum = _mm256_sub_epi32(sum, _mm256_mullo_epi32(eight(cuts + i), load(plan.startFractions + i)));
            levels[q] = Ops::multiplyShift40(sum, factor);
        }
        // Packs work within 128-bit lanes: 32-bit groups come out as q0 q1 q2 q3 of the low lane, then of
        // the high lane; the permutation restores memory order.
        const __m256i bytes =
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(_mm256_packs_epi32(levels[0], levels[1]),
                                                            _mm256_packs_epi32(levels[2], levels[3])),
                                        order);
        if (b + 32 <= n) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), bytes);
        } else {
            alignas(32) std::uint8_t bounce[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(bounce), bytes);
            std::memcpy(out + b, bounce, n - b);
        }
    }
}

KERNEL_ENTRY void narrowRows(const NarrowPlan& plan, const std::uint8_t* const* rows,
                             std::uint8_t* const* out, int count) {
    const std::size_t tailBytes = plan.rowBytes - plan.tailStart;
    for (int r = 0; r < count; r += 2) {
        const std::uint8_t* row0 = rows[r];
        const std::uint8_t* row1 = rows[r + 1 < count ? r + 1 : r];
        const std::uint8_t* ahead0 = r + 2 < count ? rows[r + 2] : nullptr;
        const std::uint8_t* ahead1 = r + 3 < count ? rows[r + 3] : ahead0;
        sumSpans(plan, 0, plan.safeSpans, row0, row1, 0, ahead0, ahead1);
        if (plan.safeSpans < plan.count) {
            std::memcpy(plan.tails[0], row0 + plan.tailStart, tailBytes);
            std::memcpy(plan.tails[1], row1 + plan.tailStart, tailBytes);
            sumSpans(plan, plan.safeSpans, plan.count, plan.tails[0], plan.tails[1], plan.tailStart, nullptr,
                     nullptr);
        }
        finishNarrowRow(plan, plan.wholeSums[0], plan.cutLevels[0], out[r]);
        if (r + 1 < count) finishNarrowRow(plan, plan.wholeSums[1], plan.cutLevels[1], out[r + 1]);
    }
}

constexpr NarrowRows kNarrowRows = narrowRows;

#include "stretch/StretchKernels.inc"

} // namespace
} // namespace tolmarin::stretch::avx2

KERNEL_TARGET_END()

namespace tolmarin::stretch {

// The caller checks that the processor has AVX2 before using them.
const Kernels* avx2Kernels() { return &avx2::kernels; }

} // namespace tolmarin::stretch

#else

namespace tolmarin::stretch {
const Kernels* avx2Kernels() { return nullptr; }
} // namespace tolmarin::stretch

#endif
