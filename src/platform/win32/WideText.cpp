#include "platform/win32/WideText.h"

#include "platform/Unicode.h"

namespace tolmarin {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

std::wstring wide(std::string_view text) {
    const std::u16string units = toUtf16(text);
    return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view text) {
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::optional<std::string> exactAnsi(std::wstring_view text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    BOOL lossy = FALSE;
    // Without WC_NO_BEST_FIT_CHARS the system puts a look-alike in place of a character it lacks.
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return std::nullopt;
    std::string result(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, result.data(), n, nullptr, &lossy);
    if (lossy) return std::nullopt;
    // The way back must give the same text: some code pages map several characters to one byte.
    const int back = MultiByteToWideChar(CP_ACP, 0, result.data(), n, nullptr, 0);
    std::wstring check(static_cast<std::size_t>(back), L'\0');
    MultiByteToWideChar(CP_ACP, 0, result.data(), n, check.data(), back);
    if (check != text) return std::nullopt;
    return result;
}

} // namespace tolmarin
