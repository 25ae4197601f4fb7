#pragma once
// The version of the Windows the program runs on.
#include "platform/WindowsVersion.h"

namespace tolmarin::win32 {

// The system's own version, as the kernel reports it: the compatibility layer that makes GetVersionEx
// report an older system to a program (a program without a manifest naming the system, or one run in
// compatibility mode) does not reach this call. Read once.
WindowsVersion runningWindowsVersion();

} // namespace tolmarin::win32
