#include "toolkit/Help.h"

#include "platform/PathRules.h"
#include "platform/win32/SystemLibraries.h"

#include <shellapi.h>

namespace tolmarin::toolkit {

std::string helpPagePath(const std::string& exeName, const std::string& helpFile, UINT command,
                         ULONG_PTR data, const std::function<bool(const std::string& path)>& exists) {
    if (helpFile.empty()) return {};
    const std::string folder = ExtractFilePath(exeName) + "help\\";
    const std::string contents = folder + "index.html";
    switch (command) {
    case HELP_CONTEXT: {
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
    const std::string page = helpPagePath(exeName, helpFile, command, data, [](const std::string& path) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    });
    if (page.empty()) return;
    static const auto shellExecute =
        win32::systemFunction<decltype(ShellExecuteA)>(L"shell32.dll", "ShellExecuteA");
    win32::enterComApartment();
    shellExecute(owner, "open", page.c_str(), nullptr, nullptr, SW_SHOW);
}

} // namespace tolmarin::toolkit
