#include "graphics/RowKernels.h"

#include <cstring>
#include <initializer_list>

namespace tolmarin::graphics {

namespace {

#include "graphics/RowKernelsPlain.inc"

constexpr RowKernels kPlain{plainBgrx32, plainRgb565, plainRgb555, plainIndexed8};

bool processorHasSse2() {
#if defined(__x86_64__)
    return true;
#elif defined(__i386__)
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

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
