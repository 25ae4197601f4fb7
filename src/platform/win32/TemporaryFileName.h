#pragma once
// The names of our temporary files, in the folder of the file they stand in for:
// "~tlm<machine>-<process id>-<number>.tmp", the machine as thisMachine() gives it. Earlier versions
// wrote "~tlm<process id>-<number>.tmp"; their leftovers are still recognised.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tolmarin::win32 {

inline constexpr std::string_view kTemporaryPrefix = "~tlm", kTemporaryExtension = ".tmp";

// The name of a process's temporary file of that number.
std::string temporaryFileName(const std::string& machine, DWORD process, unsigned number);

struct TemporaryFileOwner {
    std::string machine; // empty for a name of an earlier version, which says no machine
    DWORD process = 0;
};

// The owner in the name of one of our temporary files; nothing for any other name.
std::optional<TemporaryFileOwner> temporaryFileOwner(std::string_view name);

} // namespace tolmarin::win32
