/*
 * Stretches a bitmap in place. stretchWith converts it to 24 bits and raises each extent to at
 * least 1. When both extents shrink it first offers the job to the pass set's combined reduction.
 * Otherwise it runs a width pass and then a height pass, each writing into a temporary shaped like
 * the bitmap, which then replaces it. The public entry points take their pass set from fastPasses,
 * with either the best kernel set or one the caller names. checkPassShape, sourceRows and
 * destinationRows are helpers for passes that work row by row on a pair of bitmaps.
 */
#include <algorithm>
#include <utility>

#include "platform/Error.h"
#include "stretch/FastPasses.h"
#include "stretch/StretchPasses.h"

namespace tolmarin {

namespace stretch {

namespace {

// The temporary of one pass: the bitmap's description (pixel format, palette, channel
// masks), at the new extents. The pixels are neither copied nor cleared: the pass writes all of them.
Bitmap shapedLike(const Bitmap& bitmap, int width, int height) {
    Bitmap temporary;
    temporary.setPixelFormat(bitmap.pixelFormat());
    temporary.setPalette(bitmap.palette());
    temporary.redMask = bitmap.redMask;
    temporary.greenMask = bitmap.greenMask;
    temporary.blueMask = bitmap.blueMask;
    temporary.setSizeToOverwrite(width, height);
    return temporary;
}

} // namespace

void stretchWith(const PassSet& passes, Bitmap* bitmap, int newWidth, int newHeight,
                 TStretchProgress progress) {
    if (bitmap == nullptr || bitmap->empty()) return;
    bitmap->setPixelFormat(PixelFormat::pf24bit); // another format converts, its palette released
    // An extent of 0 (the preview can ask for one) or below would leave nothing to average into and
    // divide by zero; one pixel is the nearest picture there is. Negative extents are treated alike.
    newWidth = std::max(newWidth, 1);
    newHeight = std::max(newHeight, 1);

    // reduceBoth may be absent, or may return false to decline. In either case the separate passes
    // below do the work. It is offered only when both extents shrink, never when one grows or
    // stays.
    if (passes.reduceBoth && newWidth < bitmap->width() && newHeight < bitmap->height() &&
        passes.reduceBoth(*bitmap, newWidth, newHeight, progress))
        return;
    // Width first, always: the height pass then works at the new width.
    if (newWidth != bitmap->width()) {
        // The temporary keeps the old height, so after the move the bitmap has the new width and
        // the old height. A new width greater than the old one picks the enlarging pass; a smaller
        // one picks the reducing pass.
        Bitmap temporary = shapedLike(*bitmap, newWidth, bitmap->height());
        (newWidth > bitmap->width() ? passes.enlargeHorizontal : passes.reduceHorizontal)(*bitmap, temporary,
                                                                                          progress);
        *bitmap = std::move(temporary);
    }
    if (newHeight != bitmap->height()) {
        // At this point bitmap->width() is already newWidth. An unchanged extent skips its pass,
        // so a stretch to the same size only converts the format.
        Bitmap temporary = shapedLike(*bitmap, bitmap->width(), newHeight);
        (newHeight > bitmap->height() ? passes.enlargeVertical : passes.reduceVertical)(*bitmap, temporary,
                                                                                        progress);
        *bitmap = std::move(temporary);
    }
}

// Both bitmaps must be non-empty and 24-bit, and must agree across the axis. Along the axis the
// extent must grow for enlarge and shrink for reduce. For example, horizontal 100x50 to 40x50 fits
// reduce; 100x50 to 100x50 fits neither direction.
void checkPassShape(const Bitmap& source, const Bitmap& destination, Axis axis, Direction direction) {
    bool fits = !source.empty() && !destination.empty() && source.pixelFormat() == PixelFormat::pf24bit &&
                destination.pixelFormat() == PixelFormat::pf24bit;
    const int n = axis == Axis::horizontal ? source.width() : source.height();
    const int count = axis == Axis::horizontal ? destination.width() : destination.height();
    const bool acrossEqual = axis == Axis::horizontal ? source.height() == destination.height()
                                                      : source.width() == destination.width();
    fits = fits && acrossEqual && (direction == Direction::enlarge ? count > n : count < n);
    if (!fits) throw ProgrammingError("The bitmaps do not fit the stretch pass");
}

// Holds one pointer per scan line, where index y is row y, for passes that take their rows as
// pointer arrays.
std::vector<const std::uint8_t*> sourceRows(const Bitmap& bitmap) {
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(bitmap.height()));
    for (int y = 0; y < bitmap.height(); ++y)
        rows[static_cast<std::size_t>(y)] = bitmap.scanLine(y);
    return rows;
}

std::vector<std::uint8_t*> destinationRows(Bitmap& bitmap) {
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(bitmap.height()));
    for (int y = 0; y < bitmap.height(); ++y)
        rows[static_cast<std::size_t>(y)] = bitmap.scanLine(y);
    return rows;
}

} // namespace stretch

using stretch::fastPasses;

void stretchGraphicWith(KernelSet kernel, Bitmap* bitmap, int newWidth, int newHeight,
                        TStretchProgress progress) {
    // Only a kernel set the caller names is checked against the processor here. The entry points
    // below use bestKernelSet without this check.
    if (!kernelSetRuns(kernel)) throw ProgrammingError("This processor cannot run the chosen stretch kernel");
    stretch::stretchWith(fastPasses(kernel), bitmap, newWidth, newHeight, progress);
}

void StretchGraphicProgress(Bitmap* bitmap, int newWidth, int newHeight, TStretchProgress progress) {
    stretch::stretchWith(fastPasses(bestKernelSet()), bitmap, newWidth, newHeight, progress);
}

void StretchGraphic(Bitmap* bitmap, int newWidth, int newHeight) {
    StretchGraphicProgress(bitmap, newWidth, newHeight, nullptr);
}

// Each single pass forwards to the pass of the same kind in the best kernel set's passes.
void EnlargeHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
    fastPasses(bestKernelSet()).enlargeHorizontal(source, destination, progress);
}

void EnlargeVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
    fastPasses(bestKernelSet()).enlargeVertical(source, destination, progress);
}

void ReduceHorizontal(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
    fastPasses(bestKernelSet()).reduceHorizontal(source, destination, progress);
}

void ReduceVertical(const Bitmap& source, Bitmap& destination, TStretchProgress progress) {
    fastPasses(bestKernelSet()).reduceVertical(source, destination, progress);
}

} // namespace tolmarin
