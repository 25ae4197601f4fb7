#pragma once
// Paths for a file kept in the system's ANSI code page (the settings file), which cannot spell every
// character ("☕" anywhere, "é" on a Japanese system). A stored path must reach the same file: never a
// "?", nor a look-alike ("cafe" for "café"), which would name another file or none.
#include <optional>
#include <string>
#include <string_view>

namespace tolmarin {

// The path with each part the code page cannot spell replaced by its short name, which reaches the
// same file or folder. Nothing when such a part has no short name (it does not exist, or the volume
// keeps no short names).
std::optional<std::wstring> ansiSpellablePath(std::wstring_view path);

// The path (UTF-8) with each part that is a short name spelled by its long name; as it is when it names
// nothing.
std::string longNamePath(const std::string& path);

} // namespace tolmarin
