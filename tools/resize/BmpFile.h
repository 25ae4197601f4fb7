#pragma once
// Bitmap files for the resize tool: reading any bitmap the program opens, writing 24-bit bottom-up
// files.
#include <string>

#include "graphics/Bitmap.h"

namespace tolmarin::resize {

// Loads a bitmap file the way the program's preview does (every depth, RLE, bit fields), keeping its
// pixel format. Throws Error when the file cannot be read or is no valid bitmap.
Bitmap readBmp(const std::string& path);

// Loads a bitmap file at width x height by the preview's own path when that is a reduction (the
// picture shrunk while it is read, never held whole); otherwise decodes it and resizes it with
// StretchGraphic. The result is 24-bit. Throws Error as readBmp does.
Bitmap readBmpResized(const std::string& path, int width, int height);

// Writes a 24-bit bitmap as a bottom-up BI_RGB file. Throws Error when the file cannot be written.
void writeBmp(const std::string& path, const Bitmap& bitmap);

} // namespace tolmarin::resize
