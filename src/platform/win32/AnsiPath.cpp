#include "platform/win32/AnsiPath.h"

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace tolmarin {

namespace {

// The short name of the last part of an existing path, in the code page; nothing without one.
std::optional<std::string> shortNameOf(const std::wstring& path) {
    // A part holding a wildcard names no file, and the search would take it for a pattern.
    const std::size_t last = path.find_last_of(L"\\/");
    if (path.find_first_of(L"*?", last == std::wstring::npos ? 0 : last + 1) != std::wstring::npos)
        return std::nullopt;
    WIN32_FIND_DATAW entry{};
    const win32::FindHandle find(FindFirstFileW(path.c_str(), &entry));
    if (!find || entry.cAlternateFileName[0] == L'\0') return std::nullopt;
    return exactAnsi(entry.cAlternateFileName);
}

} // namespace

std::optional<std::string> ansiPath(std::wstring_view path) {
    if (std::optional<std::string> whole = exactAnsi(path)) return whole;
    std::string result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find_first_of(L"\\/", start);
        const std::wstring_view part = path.substr(start, end == std::wstring_view::npos ? end : end - start);
        std::optional<std::string> spelled = exactAnsi(part);
        if (!spelled) spelled = shortNameOf(std::wstring(path.substr(0, end)));
        if (!spelled) return std::nullopt;
        result += *spelled;
        if (end == std::wstring_view::npos) return result;
        result += static_cast<char>(path[end]);
        start = end + 1;
    }
}

} // namespace tolmarin
