#pragma once
// Resizes a 24-bit bitmap in place: width first, then height; four-tap cubic interpolation where an
// axis grows, area averaging where it shrinks.
#include <cstdint>

namespace tolmarin {

class Bitmap;

// Receives the percentage of work done (0..100); plain procedure, no context.
using TStretchProgress = void (*)(std::int32_t percent);

void StretchGraphic(Bitmap* bitmap, int newWidth, int newHeight);
void StretchGraphicProgress(Bitmap* bitmap, int newWidth, int newHeight, TStretchProgress progress);

} // namespace tolmarin
