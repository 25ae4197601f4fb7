#include "graphics/RowKernels.h"

#include "platform/Processor.h"

#include <cstring>
#include <initializer_list>

namespace tolmarin::graphics {

namespace {

#include "graphics/RowKernelsPlain.inc"

constexpr RowKernels kPlain{plainBgrx32, plainRgb565, plainRgb555, plainIndexed8};

} // namespace

const RowKernels* rowKernels(RowKernelSet set) {
    switch (set) {
    case RowKernelSet::plain: return &kPlain;
    case RowKernelSet::sse2: return processorHasSse2() ? sse2RowKernels() : nullptr;
    case RowKernelSet::avx2: return processorHasAvx2() ? avx2RowKernels() : nullptr;
    }
    return nullptr;
}

const RowKernels& bestRowKernels() {
    static const RowKernels* const best = [] {
        for (RowKernelSet set : {RowKernelSet::avx2, RowKernelSet::sse2})
            if (const RowKernels* kernels = rowKernels(set)) return kernels;
        return &kPlain;
    }();
    return *best;
}

} // namespace tolmarin::graphics
