#pragma once
// The program keeps its texts in the system's ANSI code page and talks to the system's wide-character
// functions where they do more (window texts, file names the code page cannot spell); these convert.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tolmarin {

std::wstring wide(std::string_view text, UINT codePage = CP_ACP);
std::string narrow(std::wstring_view text, UINT codePage = CP_ACP);

// The text in the system code page when the code page spells every character of it, else nothing: never
// a "?" nor a look-alike, which would name another file or none.
std::optional<std::string> exactAnsi(std::wstring_view text);

} // namespace tolmarin
