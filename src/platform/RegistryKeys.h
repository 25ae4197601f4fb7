#pragma once
// The keys and values of Windows, Internet Explorer and Messenger that the program reads and changes.
// Keys are opened from their root and never created.
namespace tolmarin::keys {

// Current user.
inline constexpr char kDesktop[] = "Control Panel\\desktop";
inline constexpr char kWallpaperStyle[] = "WallpaperStyle";
inline constexpr char kTileWallpaper[] = "TileWallpaper";
inline constexpr char kWallpaper[] = "Wallpaper";

// Current user.
inline constexpr char kToolbar[] = "Software\\Microsoft\\Internet Explorer\\Toolbar";
inline constexpr char kBackBitmap[] = "BackBitmap";

// Local machine; read only.
inline constexpr char kMessengerService[] = "Software\\Microsoft\\MessengerService";
inline constexpr char kInstallationDirectory[] = "InstallationDirectory";

} // namespace tolmarin::keys
