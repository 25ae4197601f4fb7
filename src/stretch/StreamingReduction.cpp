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

    Impl(int width, int height, int newWidth, int newHeight, StretchKernel kernel)
        : width(width), height(height), newWidth(newWidth), newHeight(newHeight) {
        if (newWidth < 1 || newHeight < 1 || newWidth > width || newHeight > height)
            throw ProgrammingError("The picture cannot be reduced to these extents");
        result.setSize(newWidth, newHeight);
        if (newWidth < width) narrowing.emplace(kernel, width, newWidth);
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

    // Adds row y (newWidth pixels) to the destination rows it falls in: the one whose span starts at or
    // before it, and the one before that when its end is cut inside this row. The weights are those of
    // the height pass: the cut start row, the whole rows, the cut end row.
    void accumulate(std::uint32_t y, const std::uint8_t* row) {
        const auto after =
            std::upper_bound(bounds.begin(), bounds.end() - 1, y,
                             [](std::uint32_t value, const Boundary& b) { return value < b.index; });
        const std::uint32_t k = static_cast<std::uint32_t>(after - bounds.begin()) - 1;
        const std::uint32_t start = bounds[k].index == y ? kWholeWeight - bounds[k].fraction : kWholeWeight;
        add(k, row, start);
        if (k > 0 && bounds[k].index == y) add(k - 1, row, bounds[k].fraction);
    }

    void add(std::uint32_t k, const std::uint8_t* row, std::uint32_t weight) {
        if (weight == 0) return; // a cut row of no weight is not read
        if (narrow)
            addTo(narrowSlots, k, row, weight);
        else
            addTo(wideSlots, k, row, weight);
        if (--remaining[k] == 0) {
            if (narrow)
                finishRow(narrowSlots, k);
            else
                finishRow(wideSlots, k);
        }
    }

    template <typename Sum>
    void addTo(std::vector<std::vector<Sum>>& slots, std::uint32_t k, const std::uint8_t* row,
               std::uint32_t weight) {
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
        } else {
            for (std::size_t b = 0; b < bytes; ++b)
                sums[b] += static_cast<Sum>(row[b]) * weight;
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

    void addRows(int y, const std::uint8_t* const* rows, int count) {
        if (y < 0 || count < 0 || y + count > height) throw ProgrammingError("Rows outside the picture");
        if (!shortens) {
            if (narrowing) {
                std::vector<std::uint8_t*> targets(static_cast<std::size_t>(count));
                for (int i = 0; i < count; ++i)
                    targets[static_cast<std::size_t>(i)] = result.scanLine(y + i);
                narrowing->run(rows, targets.data(), count);
            } else {
                for (int i = 0; i < count; ++i)
                    std::copy_n(rows[i], 3 * static_cast<std::size_t>(newWidth), result.scanLine(y + i));
            }
            return;
        }
        if (!narrowing) {
            for (int i = 0; i < count; ++i)
                accumulate(static_cast<std::uint32_t>(y + i), rows[i]);
            return;
        }
        const int group = narrowing->group();
        for (int done = 0; done < count; done += group) {
            const int now = std::min(group, count - done);
            narrowing->run(rows + done, narrowedRows.data(), now);
            for (int i = 0; i < now; ++i)
                accumulate(static_cast<std::uint32_t>(y + done + i),
                           narrowedRows[static_cast<std::size_t>(i)]);
        }
    }

    Bitmap finish() {
        if (shortens &&
            std::any_of(remaining.begin(), remaining.end(), [](std::uint32_t n) { return n != 0; }))
            throw ProgrammingError("Rows of the picture are missing");
        return std::move(result);
    }
};

StreamingReduction::StreamingReduction(int width, int height, int newWidth, int newHeight,
                                       StretchKernel kernel)
    : impl_(std::make_unique<Impl>(width, height, newWidth, newHeight, kernel)) {}

StreamingReduction::~StreamingReduction() = default;

int StreamingReduction::group() const { return impl_->narrowing ? impl_->narrowing->group() : 32; }

void StreamingReduction::addRows(int y, const std::uint8_t* const* rows, int count) {
    impl_->addRows(y, rows, count);
}

Bitmap StreamingReduction::finish() { return impl_->finish(); }

} // namespace tolmarin
