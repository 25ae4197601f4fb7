#pragma once
// A picture file being decoded: its extents, then its pixels once, whole or as rows. Bitmaps are
// decoded by our own reader; JPEG, PNG, GIF and TIFF pictures by the system's imaging component, which a
// PictureDecoder gives access to.
#include "graphics/Bitmap.h"
#include "graphics/BmpDecoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmarin {

class FileReader;

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // The extents at which the pixels will be read: the picture's own, or those chosen by decodeAt.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // The whole picture as decoded. The default reads the rows into a 24-bit bitmap.
    virtual Bitmap decodeAll();
    // The rows in groups of about `group` rows, top first or in the file's order, each row as 3 * width
    // bytes of blue, green, red, valid during the call only.
    using RowSink = BmpReader::RowSink;
    virtual void readRows(int group, const RowSink& sink) = 0;

    // The smaller extents at which the decoder itself can decode this picture (a JPEG at 1/2, 1/4 and 1/8
    // of its size), in any order; none by default. A decoder that scales discards detail as our filter
    // would, at a fraction of the work and the memory.
    virtual std::vector<Extent> reducedExtents() { return {}; }
    // Reads the pixels at one of the reduced extents from now on.
    virtual void decodeAt(Extent extent) {}
};

// Of the reduced extents a decoder offers, the smallest that is not below the fitted extents in either
// direction, so that our filter still makes every pixel of the result; nothing when none is.
std::optional<Extent> chooseReducedExtent(const std::vector<Extent>& offered, Extent fitted);

// Our bitmap reader as a picture source: decodeAll keeps the file's pixel format and palette.
class BmpSource final : public PictureSource {
public:
    // Throws Error as BmpReader does, before any pixel is read.
    explicit BmpSource(FileReader& file, std::uint64_t maxPixels = kMaxBitmapPixels)
        : reader_(file, maxPixels) {}
    int width() const override { return reader_.width(); }
    int height() const override { return reader_.height(); }
    Bitmap decodeAll() override { return reader_.decodeAll(); }
    void readRows(int group, const RowSink& sink) override { reader_.readRows(group, sink); }

private:
    BmpReader reader_;
};

// The error of a JPEG, PNG, GIF or TIFF picture on a system without the imaging component (UTF-8).
inline constexpr char kNoImagingComponent[] =
    "この種類の画像を表示するには Windows Imaging Component が必要ですが、このシステムにはありません";

// The system's imaging component, which decodes JPEG, PNG, GIF and TIFF pictures.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // False where the system has no imaging component (Windows XP without it). Loads nothing.
    virtual bool present() = 0;
    // The first frame of the picture file. Throws Error with a message for the user when the component is
    // missing, or the file cannot be read or decoded (damaged, or of a kind the system does not decode),
    // or the picture has more than maxPixels pixels.
    virtual std::unique_ptr<PictureSource> open(const std::string& path,
                                                std::uint64_t maxPixels = kMaxBitmapPixels) = 0;
    // The file extensions of the system's installed decoders (lower case, without the dot), in the
    // component's order, asked of the system once; none where it has none or lists none.
    virtual const std::vector<std::string>& decoderExtensions() {
        static const std::vector<std::string> none;
        return none;
    }
};

} // namespace tolmarin
