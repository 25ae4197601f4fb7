#pragma once
// What the processor can run: the one list of kernel sets the vector code is written for, the choice
// among them, and what the kernels' units need to be compiled for one instruction set each.

// Functions of the vector kernels begin with this: 32-bit Windows keeps the stack only 4-byte aligned,
// so they realign it where vectors may be spilled.
#if defined(__i386__)
#define KERNEL_ENTRY __attribute__((force_align_arg_pointer))
#else
#define KERNEL_ENTRY
#endif

// Code between KERNEL_TARGET_BEGIN(set) and KERNEL_TARGET_END() is compiled for the instruction set
// `set` (sse2 or avx2), whatever the rest of the program is compiled for. It runs only where the
// processor has the set (kernelSetRuns), so such a region holds the kernels and nothing that another
// unit could share: no library templates.
#define KERNEL_PRAGMA_(...) _Pragma(#__VA_ARGS__)
#define KERNEL_PRAGMA(...) KERNEL_PRAGMA_(__VA_ARGS__)
#define KERNEL_SET_NAME_(set) #set
#if defined(__clang__)
#define KERNEL_TARGET_BEGIN(set)                                                                             \
    KERNEL_PRAGMA(clang attribute push(__attribute__((target(KERNEL_SET_NAME_(set)))), apply_to = function))
#define KERNEL_TARGET_END() KERNEL_PRAGMA(clang attribute pop)
#else
#define KERNEL_TARGET_BEGIN(set)                                                                             \
    KERNEL_PRAGMA(GCC push_options) KERNEL_PRAGMA(GCC target(KERNEL_SET_NAME_(set)))
#define KERNEL_TARGET_END() KERNEL_PRAGMA(GCC pop_options)
#endif

// The vector kernels exist for x86 processors only; elsewhere every set but the plain one is absent.
#if defined(__x86_64__) || defined(__i386__)
#define KERNELS_X86 1
#else
#define KERNELS_X86 0
#endif

namespace tolmarin {

// The instruction sets the kernels (the stretch filter's and the bitmap rows') are written for. The
// plain set is the scalar code every processor runs.
enum class KernelSet { plain, sse2, avx2 };

// Whether this processor runs the set: the plain one always; SSE2 on every x86-64 processor and on a
// 32-bit one that has it; AVX2 where the processor has it; neither off x86.
bool kernelSetRuns(KernelSet set);
// The fastest set the processor runs, chosen once.
KernelSet bestKernelSet();
// "plain", "sse2" or "avx2".
const char* kernelSetName(KernelSet set);

} // namespace tolmarin
