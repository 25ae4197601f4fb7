#include "platform/CodePage.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace tolmarin {

namespace {

class SystemCodePage final : public CodePage {
public:
    bool isLeadByte(unsigned char byte) const override { return IsDBCSLeadByte(byte) != 0; }
    std::string upper(std::string_view text) const override {
        std::string result(text);
        if (!result.empty()) CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
        return result;
    }
};

} // namespace

const CodePage& ansiCodePage() {
    static const SystemCodePage instance;
    return instance;
}

void upperUtf16(std::u16string& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    if (!text.empty())
        CharUpperBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
}

std::string fromAnsi(std::string_view ansiText) {
    if (ansiText.empty()) return {};
    const int size = static_cast<int>(ansiText.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, ansiText.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansiText.data(), size, result.data(), n);
    return narrow(result);
}

std::optional<std::string> toAnsi(std::string_view text) { return exactAnsi(wide(text)); }

} // namespace tolmarin
