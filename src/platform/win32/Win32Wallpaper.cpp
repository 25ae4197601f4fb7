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
    // Write access too, to put a value that names the picture through the environment back in its form.
    const std::wstring key = wide(keys::kDesktop);
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ | KEY_SET_VALUE, &opened) !=
            ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    const KeyHandle desktop(opened);
    std::optional<StoredText> stored;
    try {
        stored = readStoredText(desktop.get(), keys::kWallpaper);
    } catch (const std::exception&) {
        return false; // not a text: no wallpaper the system could be given
    }
    // The system is given the path it can open ("%SystemRoot%" means nothing to it).
    std::wstring text = stored ? expandedText(*stored) : std::wstring();
    // A path the call would cut is left exactly as the profile holds it; the new style is stored and
    // shows when the desktop is next painted from the profile.
    if (!systemTakes(text)) return true;
    const bool set = SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, text.data(), flags) != FALSE;
    // The system records the path it was given as plain text: the profile's own form goes back.
    if (set && stored && stored->type == REG_EXPAND_SZ && (flags & SPIF_UPDATEINIFILE) != 0)
        RegSetValueExW(desktop.get(), wide(keys::kWallpaper).c_str(), 0, REG_EXPAND_SZ,
                       reinterpret_cast<const BYTE*>(stored->text.c_str()),
                       static_cast<DWORD>((stored->text.size() + 1) * sizeof(wchar_t)));
    return set;
}

DesktopAbilities Win32Wallpaper::abilities() const { return desktopAbilities(runningWindowsVersion()); }

} // namespace tolmarin::win32
