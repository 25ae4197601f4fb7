#pragma once
// The picture-conversion page's work: any picture the program reads, turned upright, cut or not to the
// size's proportions, resized by our stretch filter and saved as a 24-bit bitmap.
#include "graphics/Bitmap.h"
#include "graphics/PictureSource.h"
#include "stretch/StretchFilter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolmarin {

class FileSystem;

// How the picture meets the size: "収める" (whole picture inside, proportions kept: the result is the
// fitted size), "埋める" (the size filled, proportions kept: the picture is first cut to the size's
// proportions around its centre) or "引き伸ばす" (exactly the size).
enum class ConversionFit { Contain, Fill, Stretch };

// The largest side a converted picture may have.
constexpr int kMaxConvertedSide = 16384;

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The part of the upright picture that is resized, and the extents it is resized to. Extents are whole
// pixels, never below one; a cut is centred, an odd pixel left over going to the right or the bottom.
struct ConversionPlan {
    PixelRect crop;
    Extent result;
    bool operator==(const ConversionPlan&) const = default;
};
ConversionPlan planConversion(Extent upright, Extent requested, ConversionFit fit);

// The side an edit's text asks for, or the message that refuses it (a text that is no number, 0, or
// above kMaxConvertedSide). `name` is the side's name in the message ("幅", "高さ").
struct SideOrProblem {
    int side = 0;
    std::string problem; // empty when the side is usable
};
SideOrProblem parseConvertedSide(const std::string& text, const std::string& name);

// The extents the filter is run to, in order: at most 64 source pixels per result pixel on every axis
// that shrinks (the range of its area average), growing axes in the last step.
std::vector<Extent> stretchSteps(Extent from, Extent to);

// "<source name without its extension>_<W>x<H>.bmp".
std::string convertedName(const std::string& sourcePath, Extent result);

// The stored picture's pixels, turned upright by the EXIF orientation, of the part `crop` (in upright
// coordinates) only, as a 24-bit bitmap: neither the whole picture nor a second copy is held on the
// way. `working`, when given, is called after each group of rows.
Bitmap decodeUpright(PictureSource& source, int orientation, PixelRect crop,
                     const std::function<void()>& working = {});

// The whole conversion of a picture source: planned, decoded upright and cut, then resized by
// StretchGraphicProgress (in steps where it shrinks by more than 64). For an upright 24-bit bitmap
// that is not cut the pixels are exactly StretchGraphic's of the decoded picture.
Bitmap convertPicture(PictureSource& source, int orientation, Extent requested, ConversionFit fit,
                      TStretchProgress progress = nullptr, const std::function<void()>& working = {});

// The picture file: a bitmap through our reader, a JPEG, PNG, GIF or TIFF picture through the imaging
// component (a JPEG turned as its EXIF block says). Nothing when the file is not there or is no
// picture of those kinds; errors of reading and decoding propagate.
struct PictureFileInfo {
    Extent upright; // the extents once turned upright
    int orientation = 1;
};
std::optional<PictureFileInfo> readPictureFileInfo(const std::string& path, FileSystem& files,
                                                   PictureDecoder* decoder);
std::optional<Bitmap> convertPictureFile(const std::string& path, FileSystem& files, PictureDecoder* decoder,
                                         Extent requested, ConversionFit fit,
                                         TStretchProgress progress = nullptr,
                                         const std::function<void()>& working = {});

// Writes the bitmap as a 24-bit BMP file in place of `path`, as the settings file is written: whole or
// not at all, the old file kept on any failure. Errors propagate.
void saveConvertedPicture(FileSystem& files, const std::string& path, const Bitmap& bitmap);

} // namespace tolmarin
