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

const CodePage& systemCodePage() {
    static const SystemCodePage instance;
    return instance;
}

std::string ansi(std::string_view utf8Text) { return narrow(wide(utf8Text, CP_UTF8), CP_ACP); }
std::string utf8(std::string_view ansiText) { return narrow(wide(ansiText, CP_ACP), CP_UTF8); }

} // namespace tolmarin
