/*
 * Hands out the row kernel table of an instruction set, and keeps the best one the processor runs,
 * with the plain table as fallback.
 */
#include "graphics/RowKernels.h"

#include <cstring>

namespace tolmarin::graphics {

namespace {

#include "graphics/RowKernelsPlain.inc"

constexpr RowKernels kPlain{plainBgrx32, plainRgb565, plainRgb555, plainIndexed8};

} // namespace

const RowKernels* rowKernels(KernelSet set) {
    if (!kernelSetRuns(set)) return nullptr;
    switch (set) {
    case KernelSet::plain: return &kPlain;
    case KernelSet::sse2: return sse2RowKernels();
    case KernelSet::avx2: return avx2RowKernels();
    }
    return nullptr;
}

const RowKernels& bestRowKernels() {
    // Chosen on the first call only; a set this build lacks yields the plain kernels.
    static const RowKernels* const best = [] {
        const RowKernels* kernels = rowKernels(bestKernelSet());
        return kernels ? kernels : &kPlain;
    }();
    return *best;
}

} // namespace tolmarin::graphics
