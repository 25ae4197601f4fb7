#pragma once
// Paths as the wide file functions take them, past MAX_PATH too.
#include <string>
#include <string_view>

namespace tolmarin::win32 {

// The path for the wide file functions: as it is while it is short; from MAX_PATH on, the full path with
// the "\\?\" prefix ("\\?\UNC\" for a share), which every NT system takes up to 32,767 characters. The
// prefix turns off the system's own clean-up of the path, so the path is made full (".." and "/"
// resolved) first. A wildcard in the last part stays, for the folder search.
std::wstring systemPath(std::string_view path);

// The longest path the system takes without the prefix, its terminating NUL included (MAX_PATH). A
// folder may need twelve characters less, room for a file name of 8.3 in it.
constexpr std::size_t kShortPathLimit = 260;

} // namespace tolmarin::win32
