// Stand-in until the bitmap's pixel-format conversions are merged: delete this file then (the linker
// reports the duplicate at once if it stays). Until then only 24-bit bitmaps can be resized.
#include "graphics/Bitmap.h"
#include "platform/Error.h"

namespace tolmarin {

void Bitmap::setPixelFormat(PixelFormat format) {
    if (format == format_) return;
    if (empty()) {
        format_ = format;
        return;
    }
    throw Error("Pixel format conversion is not available");
}

} // namespace tolmarin
