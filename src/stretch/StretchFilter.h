#pragma once
// Resizes a 24-bit bitmap in place: width first, then height; four-tap cubic interpolation where an
// axis grows, area averaging where it shrinks.
//
// Two implementations live side by side and give the same bytes for every input:
//  - tolmarin::plain: a scalar reference that follows the arithmetic rule by rule, kept short and
//    readable; it is what the fast code is checked against.
//  - the unqualified functions: the production path, table driven with SSE2 (and AVX2 where the
//    processor has it), chosen once at run time.
#include <array>
#include <cstdint>

#include "platform/Processor.h"

namespace tolmarin {

class Bitmap;

// Receives the percentage of work done (0..100); plain procedure, no context.
using TStretchProgress = void (*)(std::int32_t percent);

// Resizes the bitmap to newWidth x newHeight. A null or empty bitmap is left alone. Any other bitmap is
// first converted to 24 bits without a palette. Requested extents below 1 (zero or negative) give one
// pixel on that axis: a picture never vanishes, and the passes never divide by zero.
void StretchGraphic(Bitmap* bitmap, int newWidth, int newHeight);
void StretchGraphicProgress(Bitmap* bitmap, int newWidth, int newHeight, TStretchProgress progress);

// The four passes. Source and destination are 24-bit; the destination already has the new extent on
// the pass's axis and the source's extent on the other one. A pass writes every destination byte and
// never changes the source. Extents that do not fit the pass throw ProgrammingError.
void EnlargeHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress);
void EnlargeVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress);
void ReduceHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress);
void ReduceVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress);

// Weights of the four taps of the cubic Lagrange interpolation at x in [1, 2), scaled by `scale` and
// rounded as Trunc(value + 0.5), computed in x87 extended precision.
using CubicWeightSet = std::array<std::int32_t, 4>;
CubicWeightSet CubicWeights(long double x, std::int32_t scale);

// The progress throttle: a report of 0 restarts the clock and is not delivered; any other report is
// delivered when at least 50 ms have passed since the last delivery or restart.
void ReportProgress(std::int32_t percent, TStretchProgress progress);

// The millisecond tick the throttle reads (unsigned, wrapping). Tests inject their own; null restores
// the system tick.
using StretchTickSource = std::uint32_t (*)();
void setStretchTickSource(StretchTickSource source);
std::uint32_t systemTickCount();

namespace plain {
void StretchGraphic(Bitmap* bitmap, int newWidth, int newHeight);
void StretchGraphicProgress(Bitmap* bitmap, int newWidth, int newHeight, TStretchProgress progress);
void EnlargeHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress);
void EnlargeVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress);
void ReduceHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress);
void ReduceVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress);
} // namespace plain

// The production path with the kernels of one set (platform/Processor.h); a set the processor does not
// run throws ProgrammingError. The unqualified functions use bestKernelSet().
void stretchGraphicWith(KernelSet set, Bitmap* bitmap, int newWidth, int newHeight,
                        TStretchProgress progress);

} // namespace tolmarin
