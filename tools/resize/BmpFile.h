#pragma once
// Bitmap files for the resize tool: reading plain uncompressed 24-bit files, writing 24-bit bottom-up
// files.
#include <string>

#include "graphics/Bitmap.h"

namespace tolmarin::resize {

// TODO: read through the shared BMP decoder of the graphics layer once it is merged (all depths, RLE,
// bit fields); this reader only takes uncompressed 24-bit files. Throws Error on anything else.
Bitmap readBmp(const std::string& path);

// Writes a 24-bit bitmap as a bottom-up BI_RGB file. Throws Error when the file cannot be written.
void writeBmp(const std::string& path, const Bitmap& bitmap);

} // namespace tolmarin::resize
