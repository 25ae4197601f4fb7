#pragma once
// What the driver and the two implementations of the passes share.
#include <cstdint>
#include <vector>

#include "graphics/Bitmap.h"
#include "stretch/StretchFilter.h"

namespace tolmarin::stretch {

using Pass = void (*)(const Bitmap& source, Bitmap& destination, TStretchProgress progress);

// Where both axes shrink: the two reductions in one go, the bitmap replaced by the result. False, the
// bitmap untouched, where it does not take these extents (the two passes serve there).
using BothPass = bool (*)(Bitmap& bitmap, int newWidth, int newHeight, TStretchProgress progress);

struct PassSet {
    Pass enlargeHorizontal;
    Pass enlargeVertical;
    Pass reduceHorizontal;
    Pass reduceVertical;
    BothPass reduceBoth; // null: the two passes always
};

// The driver over a set of passes.
void stretchWith(const PassSet& passes, Bitmap* bitmap, int newWidth, int newHeight,
                 TStretchProgress progress);

enum class Axis { horizontal, vertical };
enum class Direction { enlarge, reduce };
// Throws ProgrammingError unless source and destination fit a pass of that kind: both 24-bit and not empty,
// equal on the other axis, and on the pass's axis larger (enlarge) or smaller (reduce) at the destination.
void checkPassShape(const Bitmap& source, const Bitmap& destination, Axis axis, Direction direction);

// Row addresses through scanLine, once per row.
std::vector<const std::uint8_t*> sourceRows(const Bitmap& bitmap);
std::vector<std::uint8_t*> destinationRows(Bitmap& bitmap);

} // namespace tolmarin::stretch
