#pragma once
// The program keeps its texts in UTF-8 and talks to the system through its wide-character functions;
// these convert, exactly both ways (a lone surrogate in a file name included).
#include <windows.h>

#include <string>
#include <string_view>

namespace tolmarin {

std::wstring wide(std::string_view text);
std::string narrow(std::wstring_view text);

} // namespace tolmarin
