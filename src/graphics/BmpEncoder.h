#pragma once
// Writing a 24-bit bitmap as a BMP file's bytes: what the resize tool saves and what tests feed the
// program.
#include "graphics/Bitmap.h"

#include <string>

namespace tolmarin {

// A BITMAPINFOHEADER file, bottom-up rows padded to four bytes, 72 DPI. The bitmap must be pf24bit.
std::string encodeBmp24(const Bitmap& bitmap);

} // namespace tolmarin
