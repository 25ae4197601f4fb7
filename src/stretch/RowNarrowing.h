#pragma once
// The reduction of the width pass for rows that need not lie in one bitmap: prepared once for a pair of
// widths, then run on rows wherever they are, giving exactly the bytes ReduceHorizontal gives.
#include <cstdint>
#include <memory>

#include "stretch/StretchFilter.h"

namespace tolmarin::stretch {

struct Kernels;

class RowNarrowing {
public:
    // From n to count pixels (1 <= count < n) with the kernel, or the plain passes where the kernel is
    // not available or does not take this reduction.
    RowNarrowing(KernelSet kernel, std::uint32_t n, std::uint32_t count);
    // The same with a kernel set in hand (null: the plain pass).
    RowNarrowing(const Kernels* kernels, std::uint32_t n, std::uint32_t count);
    ~RowNarrowing();
    RowNarrowing(const RowNarrowing&) = delete;
    RowNarrowing& operator=(const RowNarrowing&) = delete;

    // Rows per run that keep the kernel's lanes full.
    int group() const;
    // destination[i] = source[i] narrowed, for i < rows: 3 * n bytes in, 3 * count bytes out.
    void run(const std::uint8_t* const* source, std::uint8_t* const* destination, int rows);
    // One row whose pixels from `end` on (end <= n) all have the colour `rest` (blue, green, red in its
    // low three bytes), narrowed to 3 * count bytes: only the first `end` pixels of `source` are read,
    // and the time taken grows with `end` and count, not with n. A row of one colour takes end 0.
    void runPart(const std::uint8_t* source, std::uint32_t end, std::uint32_t rest,
                 std::uint8_t* destination);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tolmarin::stretch
