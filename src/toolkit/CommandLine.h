#pragma once
// The program's arguments, split the way the program has always read them: blanks and control
// characters separate arguments, a pair of double quotes groups (and is removed), an empty pair before
// an argument is skipped. Works on whole characters of UTF-8 text.
#include <string>
#include <string_view>
#include <vector>

namespace tolmarin::toolkit {

// Every argument of the command line, the program's own name first.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The arguments after the program's name, as the process was started with them.
std::vector<std::string> commandLineArguments();

// Argument n of the command line without the program's name (counting from 1), "" when missing.
std::string ParamStr(const std::vector<std::string>& arguments, std::size_t n);

} // namespace tolmarin::toolkit
