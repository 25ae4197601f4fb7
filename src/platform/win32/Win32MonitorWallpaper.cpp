// The desktop wallpaper object's interface is declared for Windows 8 and later only; the program still
// starts on older systems, where it is never asked for.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x06020000

#include "platform/win32/Win32MonitorWallpaper.h"

#include "platform/win32/RunningWindowsVersion.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <shobjidl.h>

namespace tolmarin::win32 {

namespace {

// The object's class and interface, spelled here so that the program needs no import library for them.
constexpr CLSID kDesktopWallpaperClass = {
    0xc2cf3110, 0x460e, 0x4fc1, {0xb9, 0xd0, 0x8a, 0x1c, 0x0c, 0x9c, 0xc4, 0xbd}};
constexpr IID kDesktopWallpaperInterface = {
    0xb92b56a9, 0x8b55, 0x4e14, {0x9a, 0x89, 0x01, 0x99, 0xbb, 0xb6, 0xf9, 0x3b}};

// A text the object gives, freed by COM's allocator.
std::string takeText(LPWSTR text) {
    static const auto coTaskMemFree = systemFunction<decltype(CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
    std::string result = text ? narrow(text) : std::string();
    coTaskMemFree(text);
    return result;
}

} // namespace

Win32MonitorWallpaper::Win32MonitorWallpaper() = default;
Win32MonitorWallpaper::~Win32MonitorWallpaper() = default;

IDesktopWallpaper* Win32MonitorWallpaper::object() {
    if (asked_) return object_.get();
    asked_ = true;
    if (!runningWindowsVersion().atLeast(6, 2)) return nullptr;
    try {
        enterComApartment();
        static const auto coCreateInstance =
            systemFunction<decltype(CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
        if (FAILED(coCreateInstance(kDesktopWallpaperClass, nullptr, CLSCTX_ALL, kDesktopWallpaperInterface,
                                    object_.putVoid())))
            object_.reset();
    } catch (const std::exception&) {
        // No COM: one desktop, as on older systems.
    }
    return object_.get();
}

std::vector<Monitor> Win32MonitorWallpaper::monitors() {
    std::vector<Monitor> found;
    IDesktopWallpaper* wallpaper = object();
    UINT count = 0;
    if (!wallpaper || FAILED(wallpaper->GetMonitorDevicePathCount(&count))) return found;
    for (UINT i = 0; i < count; ++i) {
        LPWSTR path = nullptr;
        if (FAILED(wallpaper->GetMonitorDevicePathAt(i, &path))) continue;
        Monitor monitor;
        monitor.id = takeText(path);
        RECT rect{};
        // A monitor of the list that is not attached now has no rectangle.
        if (FAILED(wallpaper->GetMonitorRECT(wide(monitor.id).c_str(), &rect))) continue;
        monitor.width = rect.right - rect.left;
        monitor.height = rect.bottom - rect.top;
        // The main monitor holds the desktop's origin.
        monitor.primary = rect.left == 0 && rect.top == 0;
        found.push_back(std::move(monitor));
    }
    return found;
}

std::optional<std::string> Win32MonitorWallpaper::wallpaper(const std::string& monitorId) {
    IDesktopWallpaper* wallpaper = object();
    LPWSTR path = nullptr;
    if (!wallpaper || FAILED(wallpaper->GetWallpaper(wide(monitorId).c_str(), &path))) return std::nullopt;
    return takeText(path);
}

bool Win32MonitorWallpaper::setWallpaper(const std::string& monitorId, const std::string& path) {
    IDesktopWallpaper* wallpaper = object();
    if (!wallpaper) return false;
    const std::wstring id = wide(monitorId);
    return SUCCEEDED(wallpaper->SetWallpaper(monitorId.empty() ? nullptr : id.c_str(), wide(path).c_str()));
}

bool Win32MonitorWallpaper::setPosition(int style) {
    IDesktopWallpaper* wallpaper = object();
    if (!wallpaper || style < DWPOS_CENTER || style > DWPOS_SPAN) return false;
    return SUCCEEDED(wallpaper->SetPosition(static_cast<DESKTOP_WALLPAPER_POSITION>(style)));
}

} // namespace tolmarin::win32
