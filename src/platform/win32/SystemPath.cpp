#include "platform/win32/SystemPath.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace tolmarin::win32 {

std::wstring systemPath(std::string_view path) {
    std::wstring text = wide(path);
    // A folder may not be longer than MAX_PATH - 12 without the prefix.
    if (text.size() < kShortPathLimit - 12 || text.starts_with(L"\\\\?\\")) return text;
    std::wstring full(text.size() + MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) return text; // the system will say what is wrong with it
    full.resize(length);
    if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")) return full; // a device path
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace tolmarin::win32
