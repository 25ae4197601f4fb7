#include "pictures/Preview.h"

#include "graphics/Picture.h"
#include "platform/FileSystem.h"
#include "stretch/StretchFilter.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

void ShowPreview(PreviewBox* box, const std::string& path, FileSystem& files) {
    if (!box) return;
    if (path.empty() || !files.fileExists(path)) {
        box->clear();
        return;
    }
    pictureKindOf(path); // an extension that names no picture fails before the file is read
    std::optional<std::string> bytes = files.readFile(path);
    if (!bytes) { // gone since it was seen
        box->clear();
        return;
    }
    Picture picture = loadPictureFromBytes(path, *bytes);
    bytes.reset();
    if (picture.kind != PictureKind::Bitmap) {
        box->clear();
        return;
    }
    Bitmap& bitmap = picture.bitmap;
    const PreviewSize size = fitPreview(bitmap.width(), bitmap.height(), box->width(), box->height());
    if (size.shrink) StretchGraphic(&bitmap, size.width, size.height);
    box->setBitmap(std::move(bitmap));
}

} // namespace tolmarin
