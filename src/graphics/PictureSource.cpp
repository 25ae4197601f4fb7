#include "graphics/PictureSource.h"

#include <cstring>

namespace tolmarin {

Bitmap PictureSource::decodeAll() {
    Bitmap bitmap;
    bitmap.setPixelFormat(PixelFormat::pf24bit);
    bitmap.setSize(width(), height());
    const std::size_t rowBytes = static_cast<std::size_t>(width()) * 3;
    readRows(64, [&](int y, const std::uint8_t* const* rows, int count) {
        for (int i = 0; i < count; ++i)
            std::memcpy(bitmap.scanLine(y + i), rows[i], rowBytes);
    });
    return bitmap;
}

std::optional<Extent> chooseReducedExtent(const std::vector<Extent>& offered, Extent fitted) {
    std::optional<Extent> chosen;
    for (const Extent& extent : offered) {
        if (extent.width < fitted.width || extent.height < fitted.height) continue;
        if (!chosen || extent.width * static_cast<long long>(extent.height) <
                           chosen->width * static_cast<long long>(chosen->height))
            chosen = extent;
    }
    return chosen;
}

} // namespace tolmarin
