#include "platform/win32/Win32Wallpaper.h"

#include "platform/RegistryKeys.h"
#include "platform/win32/RunningWindowsVersion.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <optional>
#include <string>

namespace tolmarin::win32 {

namespace {

// The wallpaper call takes at most MAX_PATH characters and cuts a longer path (Wine does) rather than
// refuse it: the profile would then name a file that does not exist.
bool systemTakes(const std::wstring& path) { return path.size() < kShortPathLimit; }

} // namespace

bool Win32Wallpaper::setDeskWallpaper(const std::string& path, unsigned flags) {
    std::wstring text = wide(path); // the call takes a writable pointer; "" removes the wallpaper
    if (!systemTakes(text)) return false;
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, text.data(), flags) != FALSE;
}

bool Win32Wallpaper::reapplyDeskWallpaper(unsigned flags) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(keys::kDesktop).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    const KeyHandle desktop(opened);
    std::optional<std::wstring> path;
    try {
        path = readWideText(desktop.get(), keys::kWallpaper);
    } catch (const std::exception&) {
        return false; // not a text: no wallpaper the system could be given
    }
    std::wstring text = path.value_or(std::wstring());
    // A path the call would cut is left exactly as the profile holds it; the new style is stored and
    // shows when the desktop is next painted from the profile.
    if (!systemTakes(text)) return true;
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, text.data(), flags) != FALSE;
}

DesktopAbilities Win32Wallpaper::abilities() const { return desktopAbilities(runningWindowsVersion()); }

} // namespace tolmarin::win32
