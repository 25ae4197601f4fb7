#pragma once
// Decoding of Windows bitmap (.bmp) files.
#include "graphics/Bitmap.h"

#include <cstdint>
#include <string_view>

namespace tolmarin {

// Pictures with more pixels than this are refused before any pixel memory is reserved.
constexpr std::uint64_t kMaxBmpPixels = 1ull << 28;

// Decodes the whole content of a bitmap file: a file header followed by an OS/2 core header (12 bytes),
// an info header (40 bytes, or 52/56 with the masks inside) or a V4/V5 header (108/124); 1, 4 and 8
// bits per pixel with a palette, 16, 24 and 32 bits; uncompressed, RLE8, RLE4 or bit fields; rows
// bottom-up or top-down.
//
// The bitmap keeps the file's pixel format and palette where it can hold them: 1, 4 and 8 bits with
// the palette (RLE files too), 16 bits with 5-6-5 (pf16bit) or 5-5-5 (pf15bit) masks, 24 bits, and 32
// bits with blue, green, red in the low three bytes. Other bit-field masks decode to pf24bit.
//
// An RLE stream that ends early (no end-of-bitmap mark, or cut inside a run) is kept as far as it goes;
// the pixels it never reached stay palette index 0. Uncompressed pixel data must be complete.
// Anything else malformed, unsupported or with more than maxPixels pixels throws Error.
Bitmap decodeBmp(std::string_view fileBytes, std::uint64_t maxPixels = kMaxBmpPixels);

} // namespace tolmarin
