/*
 * Rewrites paths between what the ANSI code page can hold and the long names the system shows.
 * ansiSpellablePath keeps each part the code page spells and swaps each other part for the short
 * name the file system gives the path up to it. longNamePath asks the system for the long form and
 * strips a long-path prefix it added.
 */
#include "platform/win32/AnsiPath.h"

#include "platform/CodePage.h"
#include "platform/PathRules.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace tolmarin {

namespace {

bool spellable(std::wstring_view text) { return ansiCodePage().fromUtf8(narrow(text)).has_value(); }

// The short name of the last part of an existing path; nothing without one.
std::optional<std::wstring> shortNameOf(const std::wstring& path) {
    // A part holding a wildcard names no file, and the search would take it for a pattern.
    const std::size_t last = path.find_last_of(kFolderEnds<wchar_t>);
    if (path.find_first_of(L"*?", last == std::wstring::npos ? 0 : last + 1) != std::wstring::npos)
        return std::nullopt;
    WIN32_FIND_DATAW entry{};
    const win32::FindHandle find(FindFirstFileW(win32::systemPath(narrow(path)).c_str(), &entry));
    if (!find || entry.cAlternateFileName[0] == L'\0' || !spellable(entry.cAlternateFileName))
        return std::nullopt;
    return std::wstring(entry.cAlternateFileName);
}

} // namespace

std::optional<std::wstring> ansiSpellablePath(std::wstring_view path) {
    if (spellable(path)) return std::wstring(path);
    std::wstring result;
    std::size_t start = 0;
    for (;;) {
        // The short name is looked up by the path up to this part's end, with the earlier parts as
        // given, not as already replaced.
        const std::size_t end = path.find_first_of(kFolderEnds<wchar_t>, start);
        const std::wstring_view part = path.substr(start, end == std::wstring_view::npos ? end : end - start);
        std::optional<std::wstring> spelled;
        if (spellable(part))
            spelled = std::wstring(part);
        else
            spelled = shortNameOf(std::wstring(path.substr(0, end)));
        if (!spelled) return std::nullopt;
        result += *spelled;
        if (end == std::wstring_view::npos) return result;
        // The separator found is kept as it was, so the result differs from the path only in
        // replaced parts.
        result += path[end];
        start = end + 1;
    }
}

std::string longNamePath(const std::string& path) {
    const std::wstring asked = win32::systemPath(path);
    std::wstring full(asked.size() + MAX_PATH, L'\0');
    DWORD length = GetLongPathNameW(asked.c_str(), full.data(), static_cast<DWORD>(full.size()));
    // A buffer too small makes the call return the size it needs, null included, and the call is
    // made once more with that size; failing again, the path comes back unchanged.
    if (length >= full.size()) {
        full.resize(length);
        length = GetLongPathNameW(asked.c_str(), full.data(), static_cast<DWORD>(full.size()));
    }
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    // Given without the long-path prefix, the path comes back without it.
    if (!path.starts_with("\\\\?\\")) {
        if (full.starts_with(L"\\\\?\\UNC\\"))
            full = L"\\\\" + full.substr(8);
        else if (full.starts_with(L"\\\\?\\"))
            full = full.substr(4);
    }
    return narrow(full);
}

} // namespace tolmarin
