/*
 * Decodes a source's rows into one 24-bit bitmap, and picks among a decoder's reduced extents the
 * smallest that still covers the fitted extents.
 */
#include "graphics/PictureSource.h"

#include <cstring>

namespace tolmarin {

Bitmap PictureSource::decodeAll() {
    Bitmap bitmap;
    bitmap.setPixelFormat(PixelFormat::pf24bit);
    bitmap.setSize(width(), height());
    const int w = width();
    readRows(64, [&](const BmpReader::RowGroup& group) {
        for (int i = 0; i < group.count; ++i) {
            std::uint8_t* line = bitmap.scanLine(group.y + i);
            // A row given in part, or not at all, has the group's one colour past what is given.
            const int given = !group.rows ? 0 : group.ends ? group.ends[i] : w;
            if (given > 0) std::memcpy(line, group.rows[i], static_cast<std::size_t>(given) * 3);
            for (int x = given; x < w; ++x) {
                // rest holds blue in its low byte, then green, then red, the order of the row's
                // bytes.
                line[3 * x] = static_cast<std::uint8_t>(group.rest);
                line[3 * x + 1] = static_cast<std::uint8_t>(group.rest >> 8);
                line[3 * x + 2] = static_cast<std::uint8_t>(group.rest >> 16);
            }
        }
    });
    return bitmap;
}

std::optional<Extent> chooseReducedExtent(const std::vector<Extent>& offered, Extent fitted) {
    std::optional<Extent> chosen;
    for (const Extent& extent : offered) {
        if (extent.width < fitted.width || extent.height < fitted.height) continue;
        // The smallest area wins, multiplied as long long so large extents do not overflow int; on
        // equal areas the first offered stays. Fitted 500x400 among 1000x800, 500x400, 250x200:
        // 250x200 is skipped, 500x400 is kept.
        if (!chosen || extent.width * static_cast<long long>(extent.height) <
                           chosen->width * static_cast<long long>(chosen->height))
            chosen = extent;
    }
    return chosen;
}

} // namespace tolmarin
