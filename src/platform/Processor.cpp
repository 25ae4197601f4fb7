/*
 * Tells which kernel sets this processor can run and picks the widest of them, asking the
 * processor once and keeping the answer for the process.
 */
#include "platform/Processor.h"

namespace tolmarin {

bool kernelSetRuns(KernelSet set) {
    switch (set) {
    case KernelSet::plain: return true;
    case KernelSet::sse2:
#if defined(__x86_64__)
        return true;
#elif defined(__i386__)
        return __builtin_cpu_supports("sse2");
#else
        return false;
#endif
    case KernelSet::avx2:
#if KERNELS_X86
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    // Reached only for a value that no case names.
    return false;
}

KernelSet bestKernelSet() {
    static const KernelSet best = kernelSetRuns(KernelSet::avx2)   ? KernelSet::avx2
                                  : kernelSetRuns(KernelSet::sse2) ? KernelSet::sse2
                                                                   : KernelSet::plain;
    return best;
}

const char* kernelSetName(KernelSet set) {
    switch (set) {
    case KernelSet::plain: return "plain";
    case KernelSet::sse2: return "sse2";
    case KernelSet::avx2: return "avx2";
    }
    return "?";
}

} // namespace tolmarin
