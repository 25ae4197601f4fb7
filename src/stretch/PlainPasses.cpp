// The reference passes: one rule after the other, scalar, as short as the arithmetic allows. The fast
// passes must give exactly these bytes.
#include <algorithm>

#include "stretch/StretchMath.h"
#include "stretch/StretchPasses.h"

namespace tolmarin::plain {

using namespace stretch;

// For each destination column the cubic tap (first source column and four weights) is computed
// once and then applied to every row and channel. Taps outside 0..last are clamped to the edge, so
// edge pixels repeat: with last = 9 and tap.first = -1 the taps are 0, 0, 1, 2.
void EnlargeHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
    checkPassShape(source, destination, Axis::horizontal, Direction::enlarge);
    ReportProgress(0, progress);
    const int n = source.width(), count = destination.width(), height = source.height();
    const int last = n - 1;
    const auto src = sourceRows(source);
    const auto dst = destinationRows(destination);
    for (int d = 0; d < count; ++d) {
        CubicTap tap;
        {
            // The precision guard lives only while the tap is computed; the per-pixel loop after
            // it runs without it.
            ExtendedPrecision precision;
            tap = cubicTap(n, count, d);
        }
        int taps[4];
        // When all four taps lie inside the row the clamp is skipped; the bytes are the same
        // either way.
        const bool interior = tap.first >= 0 && tap.first + 3 <= last;
        for (int i = 0; i < 4; ++i)
            taps[i] = interior ? tap.first + i : std::clamp(tap.first + i, 0, last);
        for (int y = 0; y < height; ++y) {
            for (int c = 0; c < 3; ++c) {
                dst[y][3 * d + c] = cubicLevel(tap.weights, src[y][3 * taps[0] + c], src[y][3 * taps[1] + c],
                                               src[y][3 * taps[2] + c], src[y][3 * taps[3] + c]);
            }
        }
        // The horizontal enlargement reports from 0 and the vertical one from 50.
        ReportProgress(linePercent(0, d, count), progress);
    }
}

// The same tap as the horizontal pass, but per destination row: four source row pointers, clamped
// at the top and bottom edges, are blended byte by byte over all 3 * width bytes of the row.
void EnlargeVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
    checkPassShape(source, destination, Axis::vertical, Direction::enlarge);
    ReportProgress(50, progress);
    const int n = source.height(), count = destination.height(), width = source.width();
    const int last = n - 1;
    const auto src = sourceRows(source);
    for (int d = 0; d < count; ++d) {
        CubicTap tap;
        {
            ExtendedPrecision precision;
            tap = cubicTap(n, count, d);
        }
        const bool interior = tap.first >= 0 && tap.first + 3 <= last;
        const std::uint8_t* rows[4];
        for (int i = 0; i < 4; ++i)
            rows[i] = src[interior ? tap.first + i : std::clamp(tap.first + i, 0, last)];
        std::uint8_t* out = destination.scanLine(d);
        for (int b = 0; b < 3 * width; ++b) {
            out[b] = cubicLevel(tap.weights, rows[0][b], rows[1][b], rows[2][b], rows[3][b]);
        }
        ReportProgress(linePercent(50, d, count), progress);
    }
}

namespace {

// The value of one destination pixel channel from its boundaries s and e: the cut start pixel, the
// whole pixels between, the cut end pixel. A zero weight skips its pixel without reading it. `level(j)`
// gives the channel's byte of source pixel j; Sum is 32 bits within 64 source pixels per destination
// pixel and 64 bits beyond.
template <typename Sum, typename Level> Sum reductionSum(Boundary s, Boundary e, Level level) {
    Sum sum = kReduceStart;
    // The start pixel's weight is the whole weight less the boundary's fraction. When the two are
    // equal the weight is zero, and the pixel at s.index is never read.
    const std::uint32_t startWeight = kWholeWeight - s.fraction;
    if (startWeight != 0) sum += static_cast<Sum>(level(s.index)) * startWeight;
    for (std::uint32_t j = s.index + 1; j < e.index; ++j)
        sum += static_cast<Sum>(level(j)) << 18;
    // A zero end fraction means the boundary falls exactly on a pixel edge, so the pixel at
    // e.index is skipped without being read.
    if (e.fraction != 0) sum += static_cast<Sum>(level(e.index)) * e.fraction;
    return sum;
}

// Chooses once per pass between 32-bit sums scaled by a precomputed factor (narrow) and 64-bit
// sums divided using n and count (wide).
struct Reduction {
    std::uint32_t n, count;
    bool narrow;
    std::uint32_t factor;

    // The factor starts at zero and is set in the body, so that the precision guard covers
    // reductionFactor.
    Reduction(std::uint32_t n, std::uint32_t count)
        : n(n), count(count), narrow(reductionFitsNarrow(n, count)), factor(0) {
        ExtendedPrecision precision;
        factor = reductionFactor(n, count);
    }

    template <typename Level> std::uint8_t value(Boundary s, Boundary e, Level level) const {
        if (narrow) return narrowLevel(reductionSum<std::uint32_t>(s, e, level), factor);
        return wideLevel(reductionSum<std::uint64_t>(s, e, level), n, count);
    }
};

} // namespace

// All count + 1 boundaries are computed once, before the rows. Destination pixel k runs from
// bounds[k] to bounds[k + 1], so neighbouring pixels share their boundary. The lambda reads
// channel c of source pixel j in the current row.
void ReduceHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
    checkPassShape(source, destination, Axis::horizontal, Direction::reduce);
    ReportProgress(0, progress);
    const std::uint32_t n = source.width(), count = destination.width();
    const int height = source.height();
    const Reduction reduction(n, count);
    std::vector<Boundary> bounds(count + 1);
    {
        ExtendedPrecision precision;
        for (std::uint32_t i = 0; i <= count; ++i)
            bounds[i] = reductionBoundary(n, count, i);
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = source.scanLine(y);
        std::uint8_t* dst = destination.scanLine(y);
        for (std::uint32_t k = 0; k < count; ++k) {
            for (int c = 0; c < 3; ++c) {
                dst[3 * k + c] = reduction.value(bounds[k], bounds[k + 1],
                                                 [&](std::uint32_t j) { return src[3 * j + c]; });
            }
        }
        ReportProgress(linePercent(0, y, height), progress);
    }
}

void ReduceVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
    checkPassShape(source, destination, Axis::vertical, Direction::reduce);
    ReportProgress(0, progress);
    const std::uint32_t n = source.height(), count = destination.height();
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(source.width());
    const auto src = sourceRows(source);
    const Reduction reduction(n, count);
    // Per column and channel sums, whole rows at a time, so the source is read in row order.
    std::vector<std::uint32_t> narrowSums(reduction.narrow ? rowBytes : 0);
    // Only the vector for the chosen width is sized; the other stays empty, so its fill below does
    // nothing.
    std::vector<std::uint64_t> wideSums(reduction.narrow ? 0 : rowBytes);
    const auto accumulate = [&](std::uint32_t row, std::uint32_t weight) {
        const std::uint8_t* line = src[row];
        for (std::size_t b = 0; b < rowBytes; ++b) {
            if (reduction.narrow)
                narrowSums[b] += line[b] * weight;
            else
                wideSums[b] += static_cast<std::uint64_t>(line[b]) * weight;
        }
    };
    // A start fraction of zero gives the first row its whole weight.
    Boundary s{0, 0};
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t* out = destination.scanLine(static_cast<int>(k));
        Boundary e;
        {
            ExtendedPrecision precision;
            e = reductionBoundary(n, count, k + 1);
        }
        std::fill(narrowSums.begin(), narrowSums.end(), kReduceStart);
        std::fill(wideSums.begin(), wideSums.end(), kReduceStart);
        // The same three steps as reductionSum, taken over whole rows: a cut start row, the whole
        // rows between, and a cut end row.
        if (kWholeWeight - s.fraction != 0) accumulate(s.index, kWholeWeight - s.fraction);
        for (std::uint32_t j = s.index + 1; j < e.index; ++j)
            accumulate(j, kWholeWeight);
        if (e.fraction != 0) accumulate(e.index, e.fraction);
        for (std::size_t b = 0; b < rowBytes; ++b) {
            out[b] = reduction.narrow ? narrowLevel(narrowSums[b], reduction.factor)
                                      : wideLevel(wideSums[b], n, count);
        }
        ReportProgress(linePercent(50, k, count), progress);
        // The end boundary becomes the next start. A cut row therefore adds e.fraction to this
        // pixel and kWholeWeight - e.fraction to the next, one whole weight in total.
        s = e;
    }
}

namespace {
// The four plain passes in PassSet order, with null in the fifth place.
const PassSet plainPasses{EnlargeHorizontal, EnlargeVertical, ReduceHorizontal, ReduceVertical, nullptr};
} // namespace

// The plain passes driven by stretchWith, which reports progress to the given callback.
void StretchGraphicProgress(Bitmap* bitmap, int newWidth, int newHeight, TStretchProgress progress) {
    stretchWith(plainPasses, bitmap, newWidth, newHeight, progress);
}

// The same, with no progress callback.
void StretchGraphic(Bitmap* bitmap, int newWidth, int newHeight) {
    plain::StretchGraphicProgress(bitmap, newWidth, newHeight, nullptr);
}

} // namespace tolmarin::plain
