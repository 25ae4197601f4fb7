#pragma once
// The program keeps its texts in UTF-8 and talks to the system through its wide-character functions;
// these convert, exactly both ways (a lone surrogate in a file name included).
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tolmarin {

std::wstring wide(std::string_view text);
std::string narrow(std::wstring_view text);

// The text in the system's ANSI code page when the code page spells every character of it, else
// nothing: never a "?" nor a look-alike, which would name another file or none.
std::optional<std::string> exactAnsi(std::wstring_view text);

} // namespace tolmarin
