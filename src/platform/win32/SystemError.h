#pragma once
// Failures of system calls as errors that say what failed and why, in the system's own words.
#include "platform/Error.h"

#include <windows.h>

#include <string>

namespace tolmarin::win32 {

// The system's text for an error code (without the trailing line break), followed by its number.
std::string systemErrorText(DWORD code);

// The error of a failed system call: the text with the system's text for the code appended
// (withSystemReason): a Win32 code (GetLastError, the registry functions' status), or a COM or imaging
// result (resultText).
Error systemError(const std::string& text, DWORD code);
Error systemError(const std::string& text, HRESULT result);

// Throws systemError(what, GetLastError()).
[[noreturn]] void throwLastError(const std::string& what);

// The system's text for a COM or imaging result (empty where the system has none), followed by its
// number in hexadecimal, as the result is written in the system's documentation.
std::string resultText(HRESULT result);

// Throws systemError(what, result), the shape of throwLastError for the functions that return their error.
[[noreturn]] void throwResult(const std::string& what, HRESULT result);

// Writes a line to the debugger's output, which a caller without a desktop can still read. Through the
// ANSI function, which every debugger and Wine's debug channel show; characters the code page lacks
// become look-alikes there, which is no harm for a line meant to be read.
void writeDebugOutput(const std::string& line);

} // namespace tolmarin::win32
