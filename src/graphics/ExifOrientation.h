#pragma once
// The orientation a camera writes into a JPEG's EXIF block: how the stored pixels must be turned (or
// mirrored) to stand upright. A phone held upright stores its landscape sensor's rows and says 6.
#include "graphics/PictureSource.h"

#include <cstdint>
#include <string_view>

namespace tolmarin {

// The EXIF orientation of a JPEG file from its first bytes (the APP1 block lies before the picture data,
// so the first 64 KiB hold it): 1 (upright) to 8. 1 for anything else: another kind of file, no EXIF
// block, a damaged one, or a value outside 1 to 8, so that a picture is never turned on a guess.
int exifOrientation(std::string_view head);
// How many leading bytes exifOrientation needs at most.
constexpr std::size_t kExifSearchBytes = 64 * 1024;

// The extents of a picture of these extents once turned upright.
Extent turnedExtent(Extent stored, int orientation);

// Where the stored pixel (x, y) of a picture of `stored` extents lies once turned upright.
struct PixelPlace {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPlace&) const = default;
};
PixelPlace turnedPlace(Extent stored, int orientation, int x, int y);

} // namespace tolmarin
