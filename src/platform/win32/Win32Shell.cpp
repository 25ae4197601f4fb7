#include "platform/win32/Win32Shell.h"

#include "platform/win32/SystemLibraries.h"

#include <windows.h>

#include <shellapi.h>

namespace tolmarin::win32 {

void Win32Shell::open(const std::string& target) {
    // What the shell does when nothing is registered for the target is the shell's to show.
    shellOpen(GetDesktopWindow(), target);
}

} // namespace tolmarin::win32
