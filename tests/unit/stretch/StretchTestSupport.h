#pragma once
// Small pictures for the stretch filter tests.
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/Bitmap.h"

namespace tolmarin::testing {

// A 24-bit bitmap whose byte of channel c (0 blue, 1 green, 2 red) at (x, y) is level(x, y, c).
inline Bitmap picture(int width, int height, const std::function<int(int x, int y, int c)>& level) {
    Bitmap bitmap;
    bitmap.setSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.scanLine(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<std::uint8_t>(level(x, y, c));
        }
    }
    return bitmap;
}

// One row (horizontal) or one column (vertical) with the same levels in all three channels.
inline Bitmap line(const std::vector<int>& levels, bool vertical = false) {
    const int n = static_cast<int>(levels.size());
    return vertical ? picture(1, n, [&](int, int y, int) { return levels[y]; })
                    : picture(n, 1, [&](int x, int, int) { return levels[x]; });
}

// The levels of channel c along row y (or along column x when vertical).
inline std::vector<int> levelsOf(const Bitmap& bitmap, bool vertical = false, int c = 0, int at = 0) {
    std::vector<int> levels;
    if (vertical) {
        for (int y = 0; y < bitmap.height(); ++y)
            levels.push_back(bitmap.scanLine(y)[3 * at + c]);
    } else {
        for (int x = 0; x < bitmap.width(); ++x)
            levels.push_back(bitmap.scanLine(at)[3 * x + c]);
    }
    return levels;
}

// Every pixel byte, row by row (row padding left out).
inline std::vector<std::uint8_t> pixels(const Bitmap& bitmap) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        bytes.insert(bytes.end(), row, row + 3 * bitmap.width());
    }
    return bytes;
}

} // namespace tolmarin::testing
