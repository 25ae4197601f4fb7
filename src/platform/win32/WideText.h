#pragma once
// The program keeps its texts in the system's ANSI code page and talks to the system's wide-character
// functions where they do more (window texts, file names the code page cannot spell); these convert.
#include <windows.h>

#include <string>
#include <string_view>

namespace tolmarin {

std::wstring wide(std::string_view text, UINT codePage = CP_ACP);
std::string narrow(std::wstring_view text, UINT codePage = CP_ACP);

} // namespace tolmarin
