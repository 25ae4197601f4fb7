#pragma once
// The help system. The old help format has no viewer on current Windows, so the help file named by the
// application ("tolmarin.hlp") is served by HTML pages in a folder "help" beside the program:
// "index.html" for the contents and "<n>.html" for the topic with context number n.
#include <windows.h>

#include <functional>
#include <string>

namespace tolmarin::toolkit {

// The page for a help command, or "" when the command shows nothing (no help file, another command).
// A topic without its own page shows the contents.
std::string helpPagePath(const std::string& exeName, const std::string& helpFile, UINT command,
                         ULONG_PTR data, const std::function<bool(const std::string& path)>& exists);

// Opens the page for the command with the shell.
void showHelp(HWND owner, const std::string& exeName, const std::string& helpFile, UINT command,
              ULONG_PTR data);

} // namespace tolmarin::toolkit
