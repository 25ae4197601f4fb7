#include "stretch/FastPasses.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/Processor.h"
#include "stretch/RowNarrowing.h"
#include "stretch/StretchMath.h"

namespace tolmarin {

namespace stretch {

const Kernels* kernelsFor(KernelSet set) {
    if (!kernelSetRuns(set)) return nullptr;
    switch (set) {
    case KernelSet::sse2: return sse2Kernels();
    case KernelSet::avx2: return avx2Kernels();
    case KernelSet::plain: break;
    }
    return nullptr;
}

ReduceSpan reduceSpan(Boundary s, Boundary e) {
    // A start fraction of 2^18 leaves the start pixel wholly to the destination pixel before.
    const bool startSkipped = s.fraction == kWholeWeight;
    return ReduceSpan{startSkipped ? s.index + 1 : s.index, e.index, e.fraction,
                      (s.fraction != 0 && !startSkipped) ? 1u : 0u};
}

namespace {

CubicSpan cubicSpan(std::int32_t n, std::int32_t count, std::int32_t d, int fineBits) {
    const CubicTap tap = cubicTap(n, count, d);
    CubicSpan span{};
    for (int i = 0; i < 4; ++i)
        span.taps[i] = static_cast<std::uint32_t>(std::clamp(tap.first + i, 0, n - 1));
    const std::int32_t* w = tap.weights.data();
    const std::int32_t fine = (1 << fineBits) - 1;
    const auto pair = [](std::int32_t first, std::int32_t second, int bits) {
        const std::uint32_t mask = (1u << bits) - 1;
        return (static_cast<std::uint32_t>(second) & mask) << bits |
               (static_cast<std::uint32_t>(first) & mask);
    };
    const auto coarse = [&](int i) { return w[i] >> fineBits; };
    span.coarse01 = static_cast<std::int32_t>(pair(coarse(0), coarse(1), 16));
    span.coarse23 = static_cast<std::int32_t>(pair(coarse(2), coarse(3), 16));
    if (fineBits == 6) { // byte pairs, in both halves
        span.fine01 = static_cast<std::int32_t>(
            pair(pair(w[0] & fine, w[1] & fine, 8), pair(w[0] & fine, w[1] & fine, 8), 16));
        span.fine23 = static_cast<std::int32_t>(
            pair(pair(w[2] & fine, w[3] & fine, 8), pair(w[2] & fine, w[3] & fine, 8), 16));
    } else {
        span.fine01 = static_cast<std::int32_t>(pair(w[0] & fine, w[1] & fine, 16));
        span.fine23 = static_cast<std::int32_t>(pair(w[2] & fine, w[3] & fine, 16));
    }
    return span;
}

std::vector<CubicSpan> cubicSpans(std::int32_t n, std::int32_t count, int fineBits) {
    std::vector<CubicSpan> spans(static_cast<std::size_t>(count));
    ExtendedPrecision precision;
    for (std::int32_t d = 0; d < count; ++d)
        spans[static_cast<std::size_t>(d)] = cubicSpan(n, count, d, fineBits);
    return spans;
}

// The G rows of a horizontal group starting at row `first`: rows past the end of the picture repeat the
// last one when read, and go to a scratch row when written.
template <typename Row>
void groupRows(const std::vector<Row>& rows, int first, int group, Row spare, Row* out) {
    const int height = static_cast<int>(rows.size());
    for (int r = 0; r < group; ++r) {
        out[r] = first + r < height ? rows[static_cast<std::size_t>(first + r)] : spare;
    }
}

void reportRows(int first, int group, int height, TStretchProgress progress) {
    for (int y = first; y < std::min(first + group, height); ++y)
        ReportProgress(linePercent(0, y, height), progress);
}

// A buffer the kernels fill before reading: left uninitialised.
template <typename T> class Scratch {
public:
    explicit Scratch(std::size_t n) : data_(new T[n]) {}
    T* get() const { return data_.get(); }

private:
    std::unique_ptr<T[]> data_;
};

// ---- The passes over one kernel set -------------------------------------------------------------------

template <const Kernels* (*kernelSet)()> struct FastPasses {
    static void enlargeHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
        checkPassShape(source, destination, Axis::horizontal, Direction::enlarge);
        const int n = source.width(), count = destination.width(), height = source.height();
        // The transpositions move 16 bytes at a time: rows under 6 pixels take the plain way.
        if (n < 6 || count < 6) return plain::EnlargeHorizontal(source, destination, progress);
        const Kernels& k = *kernelSet();
        const int group = k.group;
        ReportProgress(0, progress);
        const auto spans = cubicSpans(n, count, k.cubicFineBits);
        const auto src = sourceRows(source);
        const auto dst = destinationRows(destination);
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(n);

        // Destination columns go in bands, each finished for all rows before the next: the columns are
        // the lines of this pass, and each band's progress is reported when it is done. Long bands write
        // every row in long runs, which the processor streams far better than short pieces of many rows
        // (a band of 512 columns took half as long again for 1920 -> 3840): a screen's width is one band.
        constexpr int kBand = 4096;
        Scratch<std::uint8_t> spare(3 * static_cast<std::size_t>(std::max(n, count)));
        Scratch<std::uint8_t> columns((3 * static_cast<std::size_t>(n) + 16) * group);
        Scratch<std::uint8_t> results(3 * static_cast<std::size_t>(std::min(count, 2 * kBand)) * group);
        std::vector<CubicSpan> local(static_cast<std::size_t>(std::min(count, 2 * kBand)));
        std::vector<const std::uint8_t*> in(static_cast<std::size_t>(group));
        std::vector<std::uint8_t*> out(static_cast<std::size_t>(group));
        for (int d0 = 0; d0 < count;) {
            // The last band keeps at least 6 columns (16 bytes) for the transposition back.
            int d1 = std::min(d0 + kBand, count);
            if (count - d1 < 6) d1 = count;
            const std::uint32_t lo = spans[static_cast<std::size_t>(d0)].taps[0];
            const std::uint32_t hi = spans[static_cast<std::size_t>(d1 - 1)].taps[3];
            for (int d = d0; d < d1; ++d) {
                CubicSpan span = spans[static_cast<std::size_t>(d)];
                for (auto& tap : span.taps)
                    tap -= lo;
                local[static_cast<std::size_t>(d - d0)] = span;
            }
            const std::size_t spanBytes = 3 * static_cast<std::size_t>(hi - lo + 1);
            for (int y = 0; y < height; y += group) {
                groupRows(src, y, group, static_cast<const std::uint8_t*>(src.back()), in.data());
                groupRows(dst, y, group, spare.get(), out.data());
                k.transposeIn(in.data(), rowBytes, 3 * static_cast<std::size_t>(lo), spanBytes,
                              columns.get());
                k.cubicColumns(columns.get(), local.data(), static_cast<std::size_t>(d1 - d0), results.get());
                k.transposeOut(results.get(), 3 * static_cast<std::size_t>(d1 - d0), out.data(),
                               3 * static_cast<std::size_t>(d0));
            }
            for (int d = d0; d < d1; ++d)
                ReportProgress(linePercent(0, d, count), progress);
            d0 = d1;
        }
    }

    static void enlargeVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
        checkPassShape(source, destination, Axis::vertical, Direction::enlarge);
        const Kernels& k = *kernelSet();
        const int n = source.height(), count = destination.height();
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(source.width());
        ReportProgress(50, progress);
        const auto src = sourceRows(source);
        const auto spans = cubicSpans(n, count, k.cubicFineBits);
        for (int d = 0; d < count; ++d) {
            const CubicSpan& span = spans[static_cast<std::size_t>(d)];
            const std::uint8_t* rows[4];
            for (int i = 0; i < 4; ++i)
                rows[i] = src[span.taps[i]];
            const std::uint32_t next = span.taps[3] + 1;
            k.cubicRow(destination.scanLine(d), rows, span, rowBytes,
                       next < static_cast<std::uint32_t>(n) ? src[next] : nullptr);
            ReportProgress(linePercent(50, d, count), progress);
        }
    }

    static void reduceHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
        checkPassShape(source, destination, Axis::horizontal, Direction::reduce);
        const std::uint32_t n = source.width(), count = destination.width();
        const int height = source.height();
        if (!reductionFitsNarrow(n, count) || count < 6) {
            return plain::ReduceHorizontal(source, destination, progress);
        }
        ReportProgress(0, progress);
        RowNarrowing narrowing(kernelSet(), n, count);
        const auto src = sourceRows(source);
        const auto dst = destinationRows(destination);
        const int group = narrowing.group();
        for (int y = 0; y < height; y += group) {
            narrowing.run(src.data() + y, dst.data() + y, std::min(group, height - y));
            reportRows(y, group, height, progress);
        }
    }

    // The height pass's area average over rows handed out by `row(j)` (asked for in rising order), into
    // each row of `destination`; `reported(i)` after destination row i.
    template <typename Row, typename Reported>
    static void reduceRowsInto(Bitmap& destination, std::uint32_t n, std::uint32_t count,
                               std::size_t rowBytes, Row&& row, Reported&& reported) {
        const Kernels& k = *kernelSet();
        std::uint32_t factor;
        {
            ExtendedPrecision precision;
            factor = reductionFactor(n, count);
        }
        std::vector<std::uint16_t> sums(paddedCount(rowBytes));
        std::vector<std::uint32_t> startCut(paddedCount(rowBytes)), endProducts(paddedCount(rowBytes));
        Boundary s{0, 0};
        for (std::uint32_t i = 0; i < count; ++i) {
            Boundary e;
            {
                ExtendedPrecision precision;
                e = reductionBoundary(n, count, i + 1);
            }
            const ReduceSpan span = reduceSpan(s, e);
            if (span.wholeFirst == span.wholeEnd) std::fill(sums.begin(), sums.end(), 0);
            for (std::uint32_t j = span.wholeFirst; j < span.wholeEnd; ++j)
                k.sumRow(sums.data(), row(j), rowBytes, j == span.wholeFirst);
            if (span.endFraction)
                k.productRow(endProducts.data(), row(span.wholeEnd), span.endFraction, rowBytes);
            k.finishRow(destination.scanLine(static_cast<int>(i)), sums.data(),
                        span.subtractStart ? startCut.data() : nullptr,
                        span.endFraction ? endProducts.data() : nullptr, factor, rowBytes);
            if (span.endFraction) std::swap(startCut, endProducts);
            reported(i);
            s = e;
        }
    }

    static void reduceVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
        checkPassShape(source, destination, Axis::vertical, Direction::reduce);
        const std::uint32_t n = source.height(), count = destination.height();
        if (!reductionFitsNarrow(n, count)) return plain::ReduceVertical(source, destination, progress);
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(source.width());
        ReportProgress(0, progress);
        const auto src = sourceRows(source);
        reduceRowsInto(
            destination, n, count, rowBytes, [&](std::uint32_t j) { return src[j]; },
            [&](std::uint32_t i) { ReportProgress(linePercent(50, i, count), progress); });
    }

    // Both axes shrink: the width pass narrows a group of rows at a time into a buffer that stays in the
    // cache, and the height pass takes those rows as they come, so the picture at the new width is never
    // written out whole, read back, nor made and released. Each pass's bytes are those of the two passes
    // one after the other. The report after each destination row is the sum of what each pass has done
    // (the width pass up to 50, the height pass up to 50 more).
    static bool reduceBoth(Bitmap& bitmap, int newWidth, int newHeight, TStretchProgress progress) {
        const std::uint32_t width = bitmap.width(), height = bitmap.height();
        const std::uint32_t count = newHeight;
        if (!reductionFitsNarrow(width, newWidth) || !reductionFitsNarrow(height, count) || newWidth < 6)
            return false;
        const Kernels& k = *kernelSet();
        Bitmap destination; // 24-bit, as the driver made the bitmap
        destination.redMask = bitmap.redMask;
        destination.greenMask = bitmap.greenMask;
        destination.blueMask = bitmap.blueMask;
        destination.setSizeToOverwrite(newWidth, newHeight);
        ReportProgress(0, progress);
        RowNarrowing narrowing(&k, width, newWidth);
        const auto src = sourceRows(bitmap);
        const int group = narrowing.group();
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(newWidth);
        std::vector<std::uint8_t> narrowed(rowBytes * group);
        std::vector<std::uint8_t*> narrowedRows(static_cast<std::size_t>(group));
        for (int r = 0; r < group; ++r)
            narrowedRows[static_cast<std::size_t>(r)] = narrowed.data() + rowBytes * r;
        // Rows are asked for in order: a group is narrowed when its first row is first asked for.
        std::uint32_t first = 0, end = 0;
        const auto row = [&](std::uint32_t j) -> const std::uint8_t* {
            while (j >= end) {
                first = end;
                end = std::min(first + static_cast<std::uint32_t>(group), height);
                narrowing.run(src.data() + first, narrowedRows.data(), static_cast<int>(end - first));
            }
            return narrowedRows[j - first];
        };

        reduceRowsInto(destination, height, count, rowBytes, row, [&](std::uint32_t i) {
            ReportProgress(linePercent(0, end - 1, height) + linePercent(50, i, count) - 50, progress);
        });
        bitmap = std::move(destination);
        return true;
    }

    static constexpr PassSet passes{enlargeHorizontal, enlargeVertical, reduceHorizontal, reduceVertical,
                                    reduceBoth};
};

} // namespace

namespace {

const PassSet plainPasses{plain::EnlargeHorizontal, plain::EnlargeVertical, plain::ReduceHorizontal,
                          plain::ReduceVertical, nullptr};

} // namespace

const PassSet& fastPasses(KernelSet set) {
    if (kernelsFor(set) == nullptr) return plainPasses;
    switch (set) {
    case KernelSet::sse2: return FastPasses<sse2Kernels>::passes;
    case KernelSet::avx2: return FastPasses<avx2Kernels>::passes;
    case KernelSet::plain: break;
    }
    return plainPasses;
}

} // namespace stretch

} // namespace tolmarin
