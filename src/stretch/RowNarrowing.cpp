#include "stretch/RowNarrowing.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/Bitmap.h"
#include "stretch/FastPasses.h"
#include "stretch/StretchMath.h"

namespace tolmarin::stretch {

struct RowNarrowing::Impl {
    const Kernels* k; // null: the plain pass
    std::uint32_t n, count;
    std::uint32_t factor = 0;
    std::vector<ReduceSpan> spans;
    // The destination pixels go in chunks whose source pixels fill a few hundred bytes of each row, so
    // that a chunk's transposed columns stay in the first-level cache until they are used.
    struct Chunk {
        std::uint32_t k0, k1, first, last;
    };
    std::vector<Chunk> chunks;
    std::uint32_t widest = 0;
    std::unique_ptr<std::uint8_t[]> spare, columns, results; // written before they are read
    std::vector<std::uint32_t> carry;
    std::vector<const std::uint8_t*> in;
    std::vector<std::uint8_t*> out;
    // For kernels that narrow rows where they lie: the plan and the buffers it points into.
    bool inPlace = false;
    NarrowPlan plan{};
    std::vector<NarrowSpan> narrowSpans;
    std::vector<std::uint32_t> endFractions, startFractions, wholeSums[2];
    std::vector<std::uint8_t> cutLevels[2], tails[2];
    // For rows of which only a part is given: the boundaries of every destination pixel, made at the
    // first such row.
    std::vector<Boundary> bounds;
    std::uint32_t partFactor = 0;

    Impl(const Kernels* kernels, std::uint32_t n, std::uint32_t count)
        : k(reductionFitsNarrow(n, count) && count >= 6 ? kernels : nullptr), n(n), count(count) {
        if (!k) return;
        spans.resize(count);
        {
            ExtendedPrecision precision;
            factor = reductionFactor(n, count);
            Boundary s{0, 0};
            for (std::uint32_t i = 0; i < count; ++i) {
                const Boundary e = reductionBoundary(n, count, i + 1);
                spans[i] = reduceSpan(s, e);
                s = e;
            }
        }
        // Narrowing rows where they lie costs a walk per destination pixel and row; transposing costs a
        // fixed amount per byte and shares each destination pixel's work among a group of rows. Counted
        // in instructions (6000, 3840, 2560 and 1920 pixels to 208), the walk costs less from about 18
        // source pixels per destination pixel on, and reads the rows as plain streams.
        if (k->narrowRows && n >= 18 * static_cast<std::uint64_t>(count)) {
            inPlace = true;
            prepareNarrowRows();
            return;
        }
        constexpr std::uint32_t kChunkPixels = 256;
        for (std::uint32_t k0 = 0; k0 < count;) {
            const auto lastOf = [&](std::uint32_t i) {
                return spans[i].wholeEnd + (spans[i].endFraction ? 1 : 0);
            };
            const std::uint32_t first = spans[k0].wholeFirst;
            std::uint32_t k1 = k0 + 1;
            while (k1 < count && lastOf(k1) - first <= kChunkPixels)
                ++k1;
            chunks.push_back({k0, k1, first, lastOf(k1 - 1)});
            widest = std::max(widest, lastOf(k1 - 1) - first);
            for (std::uint32_t i = k0; i < k1; ++i) {
                spans[i].wholeFirst -= first;
                spans[i].wholeEnd -= first;
            }
            k0 = k1;
        }
        const std::size_t group = static_cast<std::size_t>(k->group);
        spare.reset(new std::uint8_t[3 * static_cast<std::size_t>(count)]);
        columns.reset(new std::uint8_t[(3 * static_cast<std::size_t>(widest) + 16) * group]);
        results.reset(new std::uint8_t[3 * static_cast<std::size_t>(count) * group]);
        carry.resize(3 * 32);
        in.resize(group);
        out.resize(group);
    }

    void prepareNarrowRows() {
        const std::size_t bytes = 3 * static_cast<std::size_t>(count), padded = paddedCount(bytes) + 32;
        const std::uint32_t rowBytes = 3 * n;
        narrowSpans.resize(count);
        endFractions.assign(padded, 0);
        startFractions.assign(padded, 0);
        std::uint32_t safe = count;
        for (std::uint32_t i = 0; i < count; ++i) {
            const ReduceSpan& span = spans[i];
            const std::uint32_t first = 3 * span.wholeFirst, length = 3 * (span.wholeEnd - span.wholeFirst);
            narrowSpans[i] = {first, length, 3 * std::min(span.wholeEnd, n - 1)};
            for (std::uint32_t c = 0; c < 3; ++c) {
                endFractions[3 * i + c] = span.endFraction;
                if (span.subtractStart) startFractions[3 * i + c] = spans[i - 1].endFraction;
            }
            // Steps of 16 bytes from `first` up to the one that holds the span's end (a step past a span
            // that ends with a whole step), and 4 bytes at the end cut pixel.
            const bool inside =
                first + (length / 16 + 1) * 16 <= rowBytes && narrowSpans[i].endByte + 4 <= rowBytes;
            if (!inside && safe == count) safe = i;
        }
        std::uint32_t tailStart = rowBytes;
        for (std::uint32_t i = safe; i < count; ++i)
            tailStart = std::min({tailStart, narrowSpans[i].first, narrowSpans[i].endByte});
        for (int r = 0; r < 2; ++r) {
            wholeSums[r].assign(padded, 0);
            cutLevels[r].assign(3 + padded, 0);
            tails[r].assign(rowBytes - tailStart + 3 * 64 + 32, 0);
        }
        plan = NarrowPlan{narrowSpans.data(),
                          count,
                          rowBytes,
                          safe,
                          tailStart,
                          factor,
                          endFractions.data(),
                          startFractions.data(),
                          {wholeSums[0].data(), wholeSums[1].data()},
                          {cutLevels[0].data(), cutLevels[1].data()},
                          {tails[0].data(), tails[1].data()}};
    }

    void runKernels(const std::uint8_t* const* source, std::uint8_t* const* destination, int rows) {
        if (inPlace) return k->narrowRows(plan, source, destination, rows);
        // Rows past the last one repeat it when read and go to a scratch row when written.
        for (int r = 0; r < k->group; ++r) {
            in[static_cast<std::size_t>(r)] = source[std::min(r, rows - 1)];
            out[static_cast<std::size_t>(r)] = r < rows ? destination[r] : spare.get();
        }
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(n);
        for (const Chunk& chunk : chunks) {
            k->transposeIn(in.data(), rowBytes, 3 * static_cast<std::size_t>(chunk.first),
                           3 * static_cast<std::size_t>(chunk.last - chunk.first), columns.get());
            k->reduceColumns(columns.get(), spans.data() + chunk.k0, chunk.k1 - chunk.k0, factor,
                             results.get() + 3 * static_cast<std::size_t>(chunk.k0) * k->group, carry.data());
        }
        k->transposeOut(results.get(), 3 * static_cast<std::size_t>(count), out.data(), 0);
    }

    // The sums of the plain pass, over the pixels before `end` one by one and over the rest as one
    // colour: an integer sum is the same however its terms are grouped.
    void runPart(const std::uint8_t* source, std::uint32_t end, std::uint32_t rest,
                 std::uint8_t* destination) {
        const bool narrow = reductionFitsNarrow(n, count);
        if (bounds.empty()) {
            ExtendedPrecision precision;
            partFactor = reductionFactor(n, count);
            bounds.resize(count + 1);
            for (std::uint32_t i = 0; i <= count; ++i)
                bounds[i] = reductionBoundary(n, count, i);
        }
        const std::uint64_t restLevels[3] = {rest & 0xFF, rest >> 8 & 0xFF, rest >> 16 & 0xFF};
        for (std::uint32_t d = 0; d < count; ++d) {
            const Boundary s = bounds[d], e = bounds[d + 1];
            std::uint64_t sums[3] = {kReduceStart, kReduceStart, kReduceStart};
            // A cut pixel of no weight is not read, as in the plain pass.
            const auto addCut = [&](std::uint32_t j, std::uint64_t weight) {
                for (int c = 0; c < 3; ++c)
                    sums[c] +=
                        (j < end ? source[3 * static_cast<std::size_t>(j) + c] : restLevels[c]) * weight;
            };
            if (s.fraction != kWholeWeight) addCut(s.index, kWholeWeight - s.fraction);
            const std::uint32_t wholeFirst = s.index + 1, wholeEnd = e.index;
            const std::uint32_t readEnd = std::clamp(end, wholeFirst, wholeEnd); // wholeEnd >= wholeFirst
            for (std::uint32_t j = wholeFirst; j < readEnd; ++j)
                for (int c = 0; c < 3; ++c)
                    sums[c] += static_cast<std::uint64_t>(source[3 * static_cast<std::size_t>(j) + c]) << 18;
            if (readEnd < wholeEnd)
                for (int c = 0; c < 3; ++c)
                    sums[c] += restLevels[c] * (static_cast<std::uint64_t>(wholeEnd - readEnd) << 18);
            if (e.fraction != 0) addCut(e.index, e.fraction);
            for (int c = 0; c < 3; ++c)
                destination[3 * static_cast<std::size_t>(d) + c] =
                    narrow ? narrowLevel(static_cast<std::uint32_t>(sums[c]), partFactor)
                           : wideLevel(sums[c], n, count);
        }
    }

    // The plain pass over copies of the rows.
    void runPlain(const std::uint8_t* const* source, std::uint8_t* const* destination, int rows) {
        Bitmap from, to;
        from.setSize(static_cast<int>(n), rows);
        to.setSize(static_cast<int>(count), rows);
        for (int r = 0; r < rows; ++r)
            std::copy_n(source[r], 3 * static_cast<std::size_t>(n), from.scanLine(r));
        plain::ReduceHorizontal(from, to, nullptr);
        for (int r = 0; r < rows; ++r)
            std::copy_n(to.scanLine(r), 3 * static_cast<std::size_t>(count), destination[r]);
    }
};

RowNarrowing::RowNarrowing(KernelSet kernel, std::uint32_t n, std::uint32_t count)
    : impl_(std::make_unique<Impl>(kernelsFor(kernel), n, count)) {}

RowNarrowing::RowNarrowing(const Kernels* kernels, std::uint32_t n, std::uint32_t count)
    : impl_(std::make_unique<Impl>(kernels, n, count)) {}

RowNarrowing::~RowNarrowing() = default;

int RowNarrowing::group() const { return impl_->k ? impl_->k->group : 32; }

void RowNarrowing::run(const std::uint8_t* const* source, std::uint8_t* const* destination, int rows) {
    Impl& impl = *impl_;
    for (int done = 0; done < rows;) {
        const int now = std::min(rows - done, group());
        if (impl.k)
            impl.runKernels(source + done, destination + done, now);
        else
            impl.runPlain(source + done, destination + done, now);
        done += now;
    }
}

void RowNarrowing::runPart(const std::uint8_t* source, std::uint32_t end, std::uint32_t rest,
                           std::uint8_t* destination) {
    impl_->runPart(source, std::min(end, impl_->n), rest, destination);
}

} // namespace tolmarin::stretch
