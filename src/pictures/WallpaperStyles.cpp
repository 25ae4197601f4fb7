#include "pictures/WallpaperStyles.h"

#include <algorithm>
#include <array>

namespace tolmarin {

namespace {

struct Style {
    const char* name;
    int number; // as read back: WallpaperStyle, or TileWallpaper under WallpaperStyle 0
    WallpaperStyleValues values;
};

// Centred and tiled share WallpaperStyle 0 and differ in TileWallpaper; every other style is its own
// WallpaperStyle and is never tiled. Fit and fill came with Windows 7, span with Windows 8.
constexpr std::array<Style, 6> kStyles{{
    {"中央", 0, {"0", "0"}},
    {"並べて", 1, {"0", "1"}},
    {"拡大", 2, {"2", "0"}},
    {"ページ幅に合わせる", 6, {"6", "0"}},
    {"塗りつぶし", 10, {"10", "0"}},
    {"スパン", 22, {"22", "0"}},
}};

} // namespace

std::vector<std::string> wallpaperStyleNames(int count) {
    std::vector<std::string> names;
    const int n = std::clamp(count, 0, static_cast<int>(kStyles.size()));
    for (int i = 0; i < n; ++i)
        names.emplace_back(kStyles[static_cast<std::size_t>(i)].name);
    return names;
}

std::optional<WallpaperStyleValues> wallpaperStyleValues(int index) {
    if (index < 0 || index >= static_cast<int>(kStyles.size())) return std::nullopt;
    return kStyles[static_cast<std::size_t>(index)].values;
}

int wallpaperStyleIndex(int styleNumber) {
    for (std::size_t i = 0; i < kStyles.size(); ++i)
        if (kStyles[i].number == styleNumber) return static_cast<int>(i);
    return -1;
}

} // namespace tolmarin
