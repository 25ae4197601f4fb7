#pragma once
// Failures of system calls as errors that say what failed and why, in the system's own words.
#include "platform/Error.h"

#include <windows.h>

#include <string>

namespace tolmarin::win32 {

// The system's text for an error code (ANSI, without the trailing line break), followed by its number.
std::string systemErrorText(DWORD code);

// Throws Error "<what>: <the system's text for GetLastError()>".
[[noreturn]] void throwLastError(const std::string& what);

} // namespace tolmarin::win32
