#include "platform/win32/Win32Wallpaper.h"

#include <windows.h>

#include <string>

namespace tolmarin::win32 {

bool Win32Wallpaper::setDeskWallpaper(const std::string& path, unsigned flags) {
    std::string text = path; // the call takes a writable pointer; "" removes the wallpaper
    return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, text.data(), flags) != FALSE;
}

} // namespace tolmarin::win32
