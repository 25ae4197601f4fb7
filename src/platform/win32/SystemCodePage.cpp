#include "platform/CodePage.h"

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

std::wstring widen(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

std::string narrow(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

} // namespace

const CodePage& systemCodePage() {
    static const SystemCodePage instance;
    return instance;
}

std::string ansi(std::string_view utf8Text) { return narrow(widen(utf8Text, CP_UTF8), CP_ACP); }
std::string utf8(std::string_view ansiText) { return narrow(widen(ansiText, CP_ACP), CP_UTF8); }

} // namespace tolmarin
