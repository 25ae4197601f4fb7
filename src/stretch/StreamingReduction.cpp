#include "stretch/StreamingReduction.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Error.h"
#include "stretch/RowNarrowing.h"
#include "stretch/StretchMath.h"

namespace tolmarin {

using namespace stretch;

struct StreamingReduction::Impl {
    int width, height, newWidth, newHeight;
    Bitmap result;
    std::optional<RowNarrowing> narrowing; // when the width shrinks
    std::vector<std::uint8_t> narrowed;    // a group's narrowed rows, when the height shrinks too
    std::vector<std::uint8_t*> narrowedRows;
    std::vector<const std::uint8_t*> wholeIn; // the rows of a group given whole, and where they go
    std::vector<std::uint8_t*> wholeOut;
    std::vector<std::uint8_t> completed; // a row given in part, completed, when the width stays
    // The last row of one colour at the new width, and its colour: rows of one colour are narrowed once.
    std::vector<std::uint8_t> colourRow;
    std::uint32_t colourRowColour = 0;

    // The height pass: boundaries b(0) to b(newHeight), and for each destination row the number of
    // source rows still to come and, while some are, its sums (one per byte). A row is finished as soon
    // as its last source row is in, so rows that arrive in order keep two or three rows of sums open.
    // The sums are those of the height pass: 32 bits while a destination row takes at most 64 source
    // rows, 64 beyond.
    bool shortens = false, narrow = true;
    std::uint32_t factor = 0;
    std::vector<Boundary> bounds;
    std::vector<std::uint32_t> remaining;
    std::vector<int> slotOf; // -1: no sums open
    std::vector<std::vector<std::uint32_t>> narrowSlots;
    std::vector<std::vector<std::uint64_t>> wideSlots;
    std::vector<int> freeSlots;

    Impl(int width, int height, int newWidth, int newHeight, KernelSet kernel)
        : width(width), height(height), newWidth(newWidth), newHeight(newHeight) {
        if (newWidth < 1 || newHeight < 1 || newWidth > width || newHeight > height)
            throw ProgrammingError("The picture cannot be reduced to these extents");
        result.setSize(newWidth, newHeight);
        if (newWidth < width) {
            narrowing.emplace(kernel, width, newWidth);
            wholeIn.resize(static_cast<std::size_t>(narrowing->group()));
            wholeOut.resize(static_cast<std::size_t>(narrowing->group()));
        }
        shortens = newHeight < height;
        if (!shortens) return;
        const std::uint32_t n = height, count = newHeight;
        narrow = reductionFitsNarrow(n, count);
        bounds.resize(count + 1);
        {
            ExtendedPrecision precision;
            factor = reductionFactor(n, count);
            for (std::uint32_t i = 0; i <= count; ++i)
                bounds[i] = reductionBoundary(n, count, i);
        }
        remaining.resize(count);
        for (std::uint32_t k = 0; k < count; ++k) {
            const Boundary s = bounds[k], e = bounds[k + 1];
            remaining[k] =
                (e.index - s.index - 1) + (s.fraction != kWholeWeight ? 1 : 0) + (e.fraction != 0 ? 1 : 0);
        }
        slotOf.assign(count, -1);
        if (narrowing) {
            const std::size_t group = static_cast<std::size_t>(narrowing->group());
            narrowed.resize(3 * static_cast<std::size_t>(newWidth) * group);
            narrowedRows.resize(group);
            for (std::size_t r = 0; r < group; ++r)
                narrowedRows[r] = narrowed.data() + 3 * static_cast<std::size_t>(newWidth) * r;
        }
    }

    // Adds rows y to y + count - 1, all equal to `row` (newWidth pixels), to the destination rows they
    // fall in, with the weights of the height pass: a destination row's cut start row, its whole rows,
    // its cut end row. An integer sum is the same however its terms are grouped, so rows alike are
    // added at once, with the sum of their weights.
    void accumulate(std::uint32_t y, std::uint32_t count, const std::uint8_t* row) {
        const std::uint32_t end = y + count;
        // The destination row whose span starts at or before row y, and the one before it when its end is
        // cut inside row y.
        const auto after =
            std::upper_bound(bounds.begin(), bounds.end() - 1, y,
                             [](std::uint32_t value, const Boundary& b) { return value < b.index; });
        std::uint32_t k = static_cast<std::uint32_t>(after - bounds.begin()) - 1;
        if (k > 0 && bounds[k].index == y) --k;
        for (; k < static_cast<std::uint32_t>(newHeight) && bounds[k].index < end; ++k) {
            const Boundary s = bounds[k], e = bounds[k + 1];
            std::uint64_t weight = 0;
            std::uint32_t rows = 0;
            // Rows first to last - 1 of the span, each of weight `each`, where they are among the rows added.
            const auto take = [&](std::uint32_t first, std::uint32_t last, std::uint64_t each) {
                first = std::max(first, y);
                last = std::min(last, end);
                if (first >= last || each == 0) return; // a cut row of no weight is not read
                weight += each * (last - first);
                rows += last - first;
            };
            take(s.index, s.index + 1, kWholeWeight - s.fraction);
            take(s.index + 1, e.index, kWholeWeight);
            take(e.index, e.index + 1, e.fraction);
            if (rows > 0) add(k, row, weight, rows);
        }
    }

    void add(std::uint32_t k, const std::uint8_t* row, std::uint64_t weight, std::uint32_t rows) {
        if (narrow)
            addTo(narrowSlots, k, row, weight);
        else
            addTo(wideSlots, k, row, weight);
        remaining[k] -= rows;
        if (remaining[k] == 0) {
            if (narrow)
                finishRow(narrowSlots, k);
            else
                finishRow(wideSlots, k);
        }
    }

    template <typename Sum>
    void addTo(std::vector<std::vector<Sum>>& slots, std::uint32_t k, const std::uint8_t* row,
               std::uint64_t weight) {
        const std::size_t bytes = 3 * static_cast<std::size_t>(newWidth);
        if (slotOf[k] < 0) {
            if (freeSlots.empty()) {
                freeSlots.push_back(static_cast<int>(slots.size()));
                slots.emplace_back(bytes);
            }
            slotOf[k] = freeSlots.back();
            freeSlots.pop_back();
            std::fill(slots[slotOf[k]].begin(), slots[slotOf[k]].end(), Sum{kReduceStart});
        }
        Sum* sums = slots[slotOf[k]].data();
        if (weight == kWholeWeight) { // most rows: a shift instead of a multiplication
            for (std::size_t b = 0; b < bytes; ++b)
                sums[b] += static_cast<Sum>(row[b]) << 18;
        } else { // a narrow sum's weights add up to 2^24 at most
            for (std::size_t b = 0; b < bytes; ++b)
                sums[b] += static_cast<Sum>(row[b]) * static_cast<Sum>(weight);
        }
    }

    template <typename Sum> void finishRow(std::vector<std::vector<Sum>>& slots, std::uint32_t k) {
        const Sum* sums = slots[slotOf[k]].data();
        std::uint8_t* out = result.scanLine(static_cast<int>(k));
        const std::size_t bytes = 3 * static_cast<std::size_t>(newWidth);
        for (std::size_t b = 0; b < bytes; ++b) {
            if constexpr (sizeof(Sum) == 4)
                out[b] = narrowLevel(sums[b], factor);
            else
                out[b] = wideLevel(sums[b], static_cast<std::uint32_t>(height),
                                   static_cast<std::uint32_t>(newHeight));
        }
        freeSlots.push_back(slotOf[k]);
        slotOf[k] = -1;
    }

    static void fillColour(std::uint8_t* out, std::size_t pixels, std::uint32_t colour) {
        for (std::size_t x = 0; x < pixels; ++x) {
            out[3 * x] = static_cast<std::uint8_t>(colour);
            out[3 * x + 1] = static_cast<std::uint8_t>(colour >> 8);
            out[3 * x + 2] = static_cast<std::uint8_t>(colour >> 16);
        }
    }

    void checkRows(int y, int count) const {
        if (y < 0 || count < 0 || y > height - count) throw ProgrammingError("Rows outside the picture");
    }

    void addRows(int y, const std::uint8_t* const* rows, int count, const int* ends, std::uint32_t rest) {
        checkRows(y, count);
        const auto endOf = [&](int i) { return ends ? std::clamp(ends[i], 0, width) : width; };
        if (!narrowing) { // the width stays: rows given in part are completed
            for (int i = 0; i < count; ++i) {
                const int end = endOf(i);
                std::uint8_t* out = shortens ? nullptr : result.scanLine(y + i);
                if (end < width) {
                    if (shortens) {
                        completed.resize(3 * static_cast<std::size_t>(width));
                        out = completed.data();
                    }
                    std::copy_n(rows[i], 3 * static_cast<std::size_t>(end), out);
                    fillColour(out + 3 * static_cast<std::size_t>(end), static_cast<std::size_t>(width - end),
                               rest);
                } else if (out) {
                    std::copy_n(rows[i], 3 * static_cast<std::size_t>(width), out);
                }
                if (shortens) accumulate(static_cast<std::uint32_t>(y + i), 1, out ? out : rows[i]);
            }
            return;
        }
        const int group = narrowing->group();
        for (int done = 0; done < count; done += group) {
            const int now = std::min(group, count - done);
            int whole = 0;
            for (int i = 0; i < now; ++i) {
                std::uint8_t* out =
                    shortens ? narrowedRows[static_cast<std::size_t>(i)] : result.scanLine(y + done + i);
                const int end = endOf(done + i);
                if (end < width) {
                    narrowing->runPart(rows[done + i], static_cast<std::uint32_t>(end), rest, out);
                } else {
                    wholeIn[static_cast<std::size_t>(whole)] = rows[done + i];
                    wholeOut[static_cast<std::size_t>(whole++)] = out;
                }
            }
            if (whole > 0) narrowing->run(wholeIn.data(), wholeOut.data(), whole);
            if (!shortens) continue;
            for (int i = 0; i < now; ++i)
                accumulate(static_cast<std::uint32_t>(y + done + i), 1,
                           narrowedRows[static_cast<std::size_t>(i)]);
        }
    }

    void addRowsOfColour(int y, int count, std::uint32_t colour) {
        checkRows(y, count);
        if (count == 0) return;
        if (colourRow.empty() || colour != colourRowColour) {
            colourRow.resize(3 * static_cast<std::size_t>(newWidth));
            if (narrowing)
                narrowing->runPart(nullptr, 0, colour, colourRow.data());
            else
                fillColour(colourRow.data(), static_cast<std::size_t>(newWidth), colour);
            colourRowColour = colour;
        }
        if (shortens) {
            accumulate(static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(count), colourRow.data());
            return;
        }
        for (int i = 0; i < count; ++i) // as many rows as the result has, at most
            std::copy(colourRow.begin(), colourRow.end(), result.scanLine(y + i));
    }

    Bitmap finish() {
        if (shortens &&
            std::any_of(remaining.begin(), remaining.end(), [](std::uint32_t n) { return n != 0; }))
            throw ProgrammingError("Rows of the picture are missing");
        return std::move(result);
    }
};

StreamingReduction::StreamingReduction(int width, int height, int newWidth, int newHeight, KernelSet kernel)
    : impl_(std::make_unique<Impl>(width, height, newWidth, newHeight, kernel)) {}

StreamingReduction::~StreamingReduction() = default;

int StreamingReduction::group() const { return impl_->narrowing ? impl_->narrowing->group() : 32; }

void StreamingReduction::addRows(int y, const std::uint8_t* const* rows, int count, const int* ends,
                                 std::uint32_t rest) {
    impl_->addRows(y, rows, count, ends, rest);
}

void StreamingReduction::addRowsOfColour(int y, int count, std::uint32_t colour) {
    impl_->addRowsOfColour(y, count, colour);
}

Bitmap StreamingReduction::finish() { return impl_->finish(); }

} // namespace tolmarin
