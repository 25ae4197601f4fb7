// The fast kernels for SSE2, which every processor either Windows build runs on has.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/VectorOps.h"
#include "stretch/StretchKernels.h"

#if KERNELS_X86

KERNEL_TARGET_BEGIN(sse2)

namespace tolmarin::stretch::sse2 {
namespace {

using Ops = simd::Sse2;
constexpr int kGroup = 16;

// Without a byte shuffle the width reduction takes the transposed columns.
constexpr NarrowRows kNarrowRows = nullptr;

#include "stretch/StretchKernels.inc"

} // namespace
} // namespace tolmarin::stretch::sse2

KERNEL_TARGET_END()

namespace tolmarin::stretch {
const Kernels* sse2Kernels() { return &sse2::kernels; }
} // namespace tolmarin::stretch

#else

namespace tolmarin::stretch {
const Kernels* sse2Kernels() { return nullptr; }
} // namespace tolmarin::stretch

#endif
