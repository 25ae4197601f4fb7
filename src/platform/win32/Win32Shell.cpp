#include "platform/win32/Win32Shell.h"

#include "platform/win32/SystemLibraries.h"

#include <windows.h>

#include <shellapi.h>

namespace tolmarin::win32 {

void Win32Shell::open(const std::string& target) {
    // What the shell does when nothing is registered for the target is the shell's to show.
    static const auto shellExecute = systemFunction<decltype(ShellExecuteA)>(L"shell32.dll", "ShellExecuteA");
    enterComApartment();
    shellExecute(GetDesktopWindow(), "open", target.c_str(), nullptr, nullptr, SW_SHOW);
}

} // namespace tolmarin::win32
