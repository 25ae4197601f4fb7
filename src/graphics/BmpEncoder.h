#pragma once
// Writing a 24-bit bitmap as a BMP file's bytes: what the resize tool saves and what tests feed the
// program.
#include "graphics/Bitmap.h"

#include <functional>
#include <string>
#include <string_view>

namespace tolmarin {

// A BITMAPINFOHEADER file, bottom-up rows padded to four bytes, 72 DPI. The bitmap must be pf24bit.
std::string encodeBmp24(const Bitmap& bitmap);
// The same bytes handed to `put` in pieces (the header, then each row), so that a large picture is
// written without a second copy of it in memory.
void writeBmp24(const Bitmap& bitmap, const std::function<void(std::string_view piece)>& put);

} // namespace tolmarin
