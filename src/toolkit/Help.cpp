/*
 * Turns a help command into the path of an HTML page in the "help" folder beside the executable,
 * and opens that page with the shell. The existence test is a parameter, so the mapping can be
 * tried without touching files.
 */
#include "toolkit/Help.h"

#include "platform/PathRules.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/SystemLibraries.h"

namespace tolmarin::toolkit {

std::string helpPagePath(const std::string& exeName, const std::string& helpFile, UINT command,
                         ULONG_PTR data, const std::function<bool(const std::string& path)>& exists) {
    if (helpFile.empty()) return {};
    const std::string folder = ExtractFilePath(exeName) + "help\\";
    const std::string contents = folder + "index.html";
    switch (command) {
    case HELP_CONTEXT: {
        // Context 42 gives "<exe folder>help\42.html", which is used only when that file exists.
        const std::string topic = folder + std::to_string(data) + ".html";
        return exists(topic) ? topic : contents;
    }
    case HELP_FINDER:
    case HELP_CONTENTS: return contents;
    default: return {};
    }
}

void showHelp(HWND owner, const std::string& exeName, const std::string& helpFile, UINT command,
              ULONG_PTR data) {
    const std::string page = helpPagePath(exeName, helpFile, command, data, win32::isExistingFile);
    if (!page.empty()) win32::shellOpen(owner, page);
}

} // namespace tolmarin::toolkit
