/*
 * Converts between UTF-8 and the system's wide strings through the UTF-16 helpers, copying code
 * units one for one because wchar_t and char16_t have the same size.
 */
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

} // namespace tolmarin
