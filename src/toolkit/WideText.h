#pragma once
// The toolkit takes ANSI text (the system code page) and talks to the system's wide-character
// functions; these convert between the two.
#include <string>
#include <string_view>

namespace tolmarin::toolkit {

std::wstring wide(std::string_view ansiText);
std::string narrow(std::wstring_view wideText);

} // namespace tolmarin::toolkit
