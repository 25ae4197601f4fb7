#pragma once
// Names of files and folders in the system's ANSI code page. The system's wide-character functions give
// every name as it is; the program keeps paths in the code page, which cannot spell every character
// ("☕" anywhere, "é" on a Japanese system). A converted name must reach the same file: never a "?", nor
// a look-alike ("cafe" for "café"), which would name another file or none.
#include <optional>
#include <string>
#include <string_view>

namespace tolmarin {

// A path in the system code page that reaches the same file or folder: each part the code page spells
// as it is, each other part by its short name. Nothing when a part the code page cannot spell has no
// short name (it does not exist, or the volume keeps no short names).
std::optional<std::string> ansiPath(std::wstring_view path);

} // namespace tolmarin
