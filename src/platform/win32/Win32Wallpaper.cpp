#include "platform/win32/Win32Wallpaper.h"

#include "platform/RegistryKeys.h"
#include "platform/win32/RunningWindowsVersion.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <optional>
#include <string>

namespace tolmarin::win32 {

bool Win32Wallpaper::setDeskWallpaper(const std::string& path, unsigned flags) {
    std::string text = path; // the call takes a writable pointer; "" removes the wallpaper
    return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, text.data(), flags) != FALSE;
}

bool Win32Wallpaper::reapplyDeskWallpaper(unsigned flags) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keys::kDesktop, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    const KeyHandle desktop(opened);
    std::optional<std::wstring> path;
    try {
        path = readWideText(desktop.get(), keys::kWallpaper);
    } catch (const std::exception&) {
        return false; // not a text: no wallpaper the system could be given
    }
    std::wstring text = path.value_or(std::wstring());
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, text.data(), flags) != FALSE;
}

DesktopAbilities Win32Wallpaper::abilities() const { return desktopAbilities(runningWindowsVersion()); }

} // namespace tolmarin::win32
