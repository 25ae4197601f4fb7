#include "pictures/Preview.h"

#include "graphics/BmpDecoder.h"
#include "graphics/Picture.h"
#include "graphics/PictureHeader.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "stretch/StreamingReduction.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tolmarin {

PreviewSize fitPreview(int bitmapWidth, int bitmapHeight, int boxWidth, int boxHeight) {
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || (bitmapWidth <= boxWidth && bitmapHeight <= boxHeight))
        return {bitmapWidth, bitmapHeight, false};
    // The ratios are divided in extended precision and kept in single precision; the products are
    // formed in extended precision again. Rounding the ratio to single precision can cost a pixel:
    // an 800 x 600 picture comes out 207 x 155 in a 208 x 156 box.
    const float sx = static_cast<float>(static_cast<long double>(boxWidth) / bitmapWidth);
    const float sy = static_cast<float>(static_cast<long double>(boxHeight) / bitmapHeight);
    const float scale = sy < sx ? sy : sx;
    auto extent = [scale](int size) {
        const long double scaled = std::trunc(static_cast<long double>(size) * scale);
        // A very thin picture would truncate to nothing; it keeps a line of one pixel instead.
        return std::max(1, static_cast<int>(scaled));
    };
    return {extent(bitmapWidth), extent(bitmapHeight), true};
}

Bitmap loadFitted(FileReader& file, const std::function<PreviewSize(int width, int height)>& fit,
                  const std::function<void()>& working, std::uint64_t maxPixels) {
    BmpSource source(file, maxPixels);
    return loadFitted(source, fit, working);
}

Bitmap loadFitted(PictureSource& source, const std::function<PreviewSize(int width, int height)>& fit,
                  const std::function<void()>& working) {
    const PreviewSize size = fit(source.width(), source.height());
    if (!size.shrink) return source.decodeAll();
    if (const std::optional<Extent> reduced =
            chooseReducedExtent(source.reducedExtents(), {size.width, size.height}))
        source.decodeAt(*reduced);
    StreamingReduction reduction(source.width(), source.height(), size.width, size.height);
    source.readRows(reduction.group(), [&](const BmpReader::RowGroup& rows) {
        if (rows.rows)
            reduction.addRows(rows.y, rows.rows, rows.count, rows.ends, rows.rest);
        else
            reduction.addRowsOfColour(rows.y, rows.count, rows.rest);
        if (working) working();
    });
    return reduction.finish();
}

bool withPictureSource(const std::string& path, FileSystem& files, PictureDecoder* decoder,
                       const std::function<void(PictureSource& source)>& use) {
    const PictureKind named = pictureKindOf(path);
    if (named != PictureKind::Bitmap && named != PictureKind::Encoded) return false;
    std::unique_ptr<FileReader> file = files.openFile(path);
    if (!file) return false;
    // The content decides the decoder, whatever the extension says; and the extents the header declares
    // are checked before any decoder is asked, since the system's may decode the whole picture at once.
    const std::optional<PictureHeader> header = readPictureHeader(*file);
    const bool bitmap = header ? header->format == PictureFormat::Bmp : named == PictureKind::Bitmap;
    if (bitmap) {
        // Read again from the start, through our reader.
        file = files.openFile(path);
        if (!file) return false;
        BmpSource source(*file);
        use(source);
        return true;
    }
    if (!header) throw Error(kDamagedPicture);
    file.reset();
    if (!decoder) throw Error(kNoImagingComponent);
    const std::unique_ptr<PictureSource> source = decoder->open(path);
    use(*source);
    return true;
}

std::optional<Bitmap> loadFittedPicture(const std::string& path, FileSystem& files, PictureDecoder* decoder,
                                        const std::function<PreviewSize(int width, int height)>& fit,
                                        const std::function<void()>& working) {
    try {
        // The picture is shrunk while it is read, so that neither the file nor the whole picture is ever
        // held; one that fits is read as it is.
        std::optional<Bitmap> fitted;
        withPictureSource(path, files, decoder,
                          [&](PictureSource& source) { fitted = loadFitted(source, fit, working); });
        return fitted;
    } catch (const std::bad_alloc&) {
        // Within the limits, and yet more than the memory left: a matter of this system, not of the file.
        throw Error(kPictureTooLargeForSystem);
    } catch (const std::length_error&) {
        throw Error(kPictureTooLargeForSystem);
    }
}

void ShowPreview(PreviewBox* box, const std::string& path, FileSystem& files, PictureDecoder* decoder) {
    if (!box) return;
    if (path.empty() || !files.fileExists(path)) {
        box->clear();
        return;
    }
    const PictureKind kind = pictureKindOf(path); // an extension that names no picture fails before any read
    if (kind != PictureKind::Bitmap && kind != PictureKind::Encoded) {
        // Icons and metafiles are checked, and then show nothing.
        if (std::optional<std::string> bytes = files.readFile(path)) loadPictureFromBytes(path, *bytes);
        box->clear();
        return;
    }
    const int boxWidth = box->width(), boxHeight = box->height();
    std::optional<Bitmap> picture = loadFittedPicture(
        path, files, decoder,
        [&](int width, int height) { return fitPreview(width, height, boxWidth, boxHeight); },
        [box] { box->working(); });
    if (picture)
        box->setBitmap(std::move(*picture));
    else
        box->clear(); // gone since it was seen
}

bool showPictureInUse(PreviewBox* box, const std::string& path, FileSystem& files, PictureDecoder* decoder) {
    try {
        ShowPreview(box, path, files, decoder);
        return true;
    } catch (const std::exception&) {
        if (box) box->clear();
        return false;
    }
}

} // namespace tolmarin
