/*
 * Converts between the system ANSI code page and wide text, each direction in two passes: one call
 * to learn the converted length, then one that fills a string of exactly that size.
 */
#include "toolkit/WideText.h"

#include <windows.h>

namespace tolmarin::toolkit {

std::wstring wide(std::string_view ansiText) {
    // Empty input returns early, since a zero input length makes the conversion call fail.
    if (ansiText.empty()) return {};
    const int size = static_cast<int>(ansiText.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, ansiText.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansiText.data(), size, result.data(), n);
    return result;
}

std::string narrow(std::wstring_view wideText) {
    if (wideText.empty()) return {};
    const int size = static_cast<int>(wideText.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, wideText.data(), size, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wideText.data(), size, result.data(), n, nullptr, nullptr);
    return result;
}

} // namespace tolmarin::toolkit
