#pragma once
// The names of our temporary files: "~tlm<process id>-<number>.tmp" in the folder of the file they
// stand in for.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tolmarin::win32 {

inline constexpr std::string_view kTemporaryPrefix = "~tlm", kTemporaryExtension = ".tmp";

// The name of this process's temporary file of that number.
std::string temporaryFileName(DWORD process, unsigned number);

// The process id in the name of one of our temporary files; nothing for any other name.
std::optional<DWORD> temporaryFileOwner(std::string_view name);

} // namespace tolmarin::win32
