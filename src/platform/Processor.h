#pragma once
// What the processor can run, for the vector kernels chosen at run time, and what their entry needs.

// Functions of the vector kernels begin with this: 32-bit Windows keeps the stack only 4-byte aligned,
// so they realign it where vectors may be spilled.
#if defined(__i386__)
#define KERNEL_ENTRY __attribute__((force_align_arg_pointer))
#else
#define KERNEL_ENTRY
#endif

namespace tolmarin {

// SSE2: every x86-64 processor; asked of a 32-bit one; never elsewhere.
bool processorHasSse2();
// AVX2: asked of an x86 processor; never elsewhere.
bool processorHasAvx2();

} // namespace tolmarin
