#include "platform/win32/RunningWindowsVersion.h"

#include <windows.h>

namespace tolmarin::win32 {

namespace {

WindowsVersion readVersion() {
    // RtlGetVersion is in every ntdll since Windows 2000, but the import library does not offer it.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
        if (rtlGetVersion && rtlGetVersion(&info) == 0)
            return {static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion)};
    }
    return {5, 1}; // not reached on any Windows we run on; the oldest one's abilities are safe
}

} // namespace

WindowsVersion runningWindowsVersion() {
    static const WindowsVersion version = readVersion();
    return version;
}

} // namespace tolmarin::win32
