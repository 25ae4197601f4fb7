#pragma once
// What a picture file is and how large it says it is, told from its own first bytes, before any decoder
// is asked: a decoder that decodes the whole picture as it opens the file must never be handed a file of
// a few hundred bytes that declares gigabytes of pixels.
#include "graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tolmarin {

class FileReader;

enum class PictureFormat { Bmp, Jpeg, Png, Gif, Tiff };

struct PictureHeader {
    PictureFormat format = PictureFormat::Bmp;
    Extent extent; // the picture's own, never 0
};

// The first read of a header asks for this many bytes; a header that lies within them (every bitmap,
// PNG and GIF, and nearly every JPEG and TIFF) costs that one read.
constexpr std::size_t kPictureHeadBytes = 64 * 1024;

// The error of a header that is cut short or does not hold together, and of a file that ends before its
// picture does (UTF-8).
inline constexpr char kDamagedPicture[] = "画像ファイルが壊れています";
// The error of a picture, other than a bitmap, whose extents exceed the limits of Bitmap.h.
inline constexpr char kPictureTooLarge[] = "画像が大きすぎます";
// The error of a picture within those limits for which this system has not memory enough (a 32-bit
// program's address space is soon used up).
inline constexpr char kPictureTooLargeForSystem[] = "画像が大きすぎて、このシステムでは表示できません";

// Reads the header from the file's start: a bitmap's file and info headers, a JPEG's frame header
// (SOFn), a PNG's IHDR, a GIF's logical screen and first image, a TIFF's first directory. Past the
// first read only for a JPEG frame header, a GIF image or a TIFF directory that lies further on, with
// the bytes between skipped, not read. Nothing when the content is none of these formats (an empty file
// included). Throws Error: kDamagedPicture for a header of one of them that is cut short or malformed
// (a bitmap's own errors for a bitmap), kPictureTooLarge (a bitmap's own) for extents wider than
// kMaxBitmapWidth or of more than maxPixels pixels; and the file's own error when it cannot be read.
std::optional<PictureHeader> readPictureHeader(FileReader& file, std::uint64_t maxPixels = kMaxBitmapPixels);

// The header as readPictureHeader reads it, and the end of the file as its format ends a picture (a
// JPEG's end of image, a PNG's IEND, a GIF's trailer; a bitmap long enough for its pixels; a TIFF's
// directory within the file), from one more small read at the end where the first did not reach it:
// a file cut short is no picture. Throws Error for every fault, content of none of the formats included.
PictureHeader checkWholePicture(FileReader& file, std::uint64_t maxPixels = kMaxBitmapPixels);

} // namespace tolmarin
