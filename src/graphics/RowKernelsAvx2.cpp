// The row conversions for AVX2, chosen at run time where the processor has it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/RowKernels.h"
#include "platform/VectorOps.h"

#if KERNELS_X86

KERNEL_TARGET_BEGIN(avx2)

namespace tolmarin::graphics::avx2 {
namespace {

using Ops = simd::Avx2;

#include "graphics/RowKernelsPlain.inc"
// The vector kernels, which finish their rows with the plain ones.
#include "graphics/RowKernels.inc"

} // namespace
} // namespace tolmarin::graphics::avx2

KERNEL_TARGET_END()

namespace tolmarin::graphics {
const RowKernels* avx2RowKernels() { return &avx2::kKernels; }
} // namespace tolmarin::graphics

#else

namespace tolmarin::graphics {
const RowKernels* avx2RowKernels() { return nullptr; }
} // namespace tolmarin::graphics

#endif
