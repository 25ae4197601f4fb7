#pragma once
// The wallpaper styles of the style box, in its order, and the registry values that stand for them.
#include <optional>
#include <string>
#include <vector>

namespace tolmarin {

// The registry's two values for one style.
struct WallpaperStyleValues {
    const char* wallpaperStyle;
    const char* tileWallpaper;
};

// The names of the first `count` styles (3 to 6): "中央", "並べて", "拡大", then fit, fill and span by
// the names Windows' own display settings give them. UTF-8.
std::vector<std::string> wallpaperStyleNames(int count);

// What the registry holds for the style at `index` of the box; nothing for an index that names no style
// (-1, no selection, included).
std::optional<WallpaperStyleValues> wallpaperStyleValues(int index);

// The box's index for a style number read from the registry (WallpaperStyle, or TileWallpaper where
// WallpaperStyle is 0); -1 for a number that names no style.
int wallpaperStyleIndex(int styleNumber);

} // namespace tolmarin
