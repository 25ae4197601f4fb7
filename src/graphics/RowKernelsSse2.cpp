// The row conversions for SSE2, which every processor either Windows build runs on has.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/RowKernels.h"
#include "platform/VectorOps.h"

#if KERNELS_X86

KERNEL_TARGET_BEGIN(sse2)

namespace tolmarin::graphics::sse2 {
namespace {

using Ops = simd::Sse2;

#include "graphics/RowKernelsPlain.inc"
// The vector kernels, which finish their rows with the plain ones.
#include "graphics/RowKernels.inc"

} // namespace
} // namespace tolmarin::graphics::sse2

KERNEL_TARGET_END()

namespace tolmarin::graphics {
const RowKernels* sse2RowKernels() { return &sse2::kKernels; }
} // namespace tolmarin::graphics

#else

namespace tolmarin::graphics {
const RowKernels* sse2RowKernels() { return nullptr; }
} // namespace tolmarin::graphics

#endif
