#pragma once
// The preview boxes of the desktop and toolbar pages: the selected picture at its own size, or shrunk
// in memory, keeping its proportions, until it fits the box.
#include "graphics/Bitmap.h"
#include "graphics/BmpDecoder.h"
#include "graphics/PictureSource.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tolmarin {

class FileSystem;
class FileReader;

// What a preview box offers: its current extents, into which a picture must fit, and what it shows.
// The box draws its bitmap at the bitmap's own size from its top-left corner.
class PreviewBox {
public:
    virtual ~PreviewBox() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void clear() = 0;                  // shows nothing
    virtual void setBitmap(Bitmap bitmap) = 0; // shows this bitmap instead of what it showed
    // Called now and then while a picture is read and shrunk: a box may show that the program is busy.
    virtual void working() {}
};

struct PreviewSize {
    int width = 0;
    int height = 0;
    bool shrink = false; // false: the bitmap fits and is shown as it is
};

// The extents at which a bitmap is shown in a box. A bitmap no larger than the box keeps its own; a
// larger one is scaled by the smaller of the two axis ratios, each rounded to single precision, and
// its extents truncated (never below one pixel).
PreviewSize fitPreview(int bitmapWidth, int bitmapHeight, int boxWidth, int boxHeight);

// Reads a bitmap file and returns it at the size `fit` gives for its extents: as decoded when `fit` says
// it fits (keeping its pixel format and palette), else shrunk while it is read, to exactly the pixels
// StretchGraphic gives for the decoded picture, without ever holding the file or the whole picture.
// The header is checked before any pixel is read: a picture too large or malformed throws Error then.
// `working`, when given, is called after each group of rows shrunk. Pictures of more than maxPixels
// pixels are refused.
Bitmap loadFitted(FileReader& file, const std::function<PreviewSize(int width, int height)>& fit,
                  const std::function<void()>& working = {}, std::uint64_t maxPixels = kMaxBitmapPixels);

// The same for any picture source: as decoded when it fits, else shrunk while its rows arrive, from the
// smallest extents the source's decoder can reduce to itself that are not below the fitted ones, or from
// its own.
Bitmap loadFitted(PictureSource& source, const std::function<PreviewSize(int width, int height)>& fit,
                  const std::function<void()>& working = {});

// The picture file `path` at the extents `fit` gives: a bitmap through our reader (as loadFitted above),
// a JPEG, PNG, GIF or TIFF picture through `decoder` (its first frame). The extension must name a
// bitmap or one of those kinds; which of them the file is, its content decides (a PNG named .bmp is
// decoded as a PNG), and the extents its header declares are checked against the limits of Bitmap.h
// before any decoder is asked. Nothing for a file that is not there (or whose extension names another
// kind). Errors from reading or decoding propagate; an encoded picture without a decoder is such an
// error, and one that runs out of memory says it is too large for this system.
std::optional<Bitmap> loadFittedPicture(const std::string& path, FileSystem& files, PictureDecoder* decoder,
                                        const std::function<PreviewSize(int width, int height)>& fit,
                                        const std::function<void()>& working = {});

// Opens the picture file `path` as a picture source, a bitmap through our reader, a JPEG, PNG, GIF or
// TIFF picture through `decoder` (its first frame), and hands it to `use`. False, without calling `use`,
// for a file that is not there (or not one of those kinds). Errors from opening propagate; an encoded
// picture without a decoder is such an error.
bool withPictureSource(const std::string& path, FileSystem& files, PictureDecoder* decoder,
                       const std::function<void(PictureSource& source)>& use);

// Shows the picture file `path` in the box. No box: nothing happens. An empty path or a file that does
// not exist clears the box. An icon or a metafile clears it too (only pictures are previewed). A bitmap
// that fits is shown as loaded, keeping its pixel format and palette; a larger one is shrunk by
// StretchGraphic to the fitted size (and so becomes 24-bit) and then shown. A JPEG, PNG, GIF or TIFF
// picture is decoded by `decoder` (its first frame) and fitted the same way. Errors from reading,
// decoding or shrinking propagate, and the box keeps what it showed before; an encoded picture without a
// decoder is such an error.
void ShowPreview(PreviewBox* box, const std::string& path, FileSystem& files,
                 PictureDecoder* decoder = nullptr);

// The picture in use, shown as the lists are built: as ShowPreview, but a picture that cannot be shown
// (a JPEG wallpaper, a damaged bitmap, a file that cannot be read) leaves the box empty and raises
// nothing, so that it never stops the start or the unattended run. False when it could not be shown.
bool showPictureInUse(PreviewBox* box, const std::string& path, FileSystem& files,
                      PictureDecoder* decoder = nullptr);

} // namespace tolmarin
