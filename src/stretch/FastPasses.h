#pragma once
// The production passes: the same bytes as the plain ones, computed from per-axis tables with vector
// kernels.
//
// The vertical passes run the kernels over whole rows. The horizontal passes work on groups of G rows
// (16 or 32, the kernels' lane count): a group's bytes are transposed into columns of G bytes, where a
// source pixel becomes three vectors (blue, green, red of G rows), so that the horizontal pass turns into
// the vertical one on those vectors, with every weight applied to G rows at once; the results are
// transposed back into the destination rows.
#include <cstddef>
#include <cstdint>

#include "stretch/StretchKernels.h"
#include "stretch/StretchMath.h"
#include "stretch/StretchPasses.h"

namespace tolmarin::stretch {

const PassSet& fastPasses(KernelSet set);

// The kernels of `set` where the build and the processor have it; null for the plain passes.
const Kernels* kernelsFor(KernelSet set);

// The reduction of the source pixels between two boundaries, as the kernels take it.
ReduceSpan reduceSpan(Boundary s, Boundary e);

} // namespace tolmarin::stretch
