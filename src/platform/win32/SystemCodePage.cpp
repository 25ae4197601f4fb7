/*
 * Binds the program's CodePage interface to Windows. ansiCodePage wraps the process's ANSI code
 * page in one shared instance. upperUtf16 upper-cases UTF-16 text in place. The detail functions
 * convert between a given code page and UTF-16 and give nothing instead of a result that lost
 * characters.
 */
#include "platform/CodePage.h"

#include <windows.h>

namespace tolmarin {

namespace {

class SystemCodePage final : public CodePage {
public:
    // GetACP is read once, when ansiCodePage first builds the instance.
    SystemCodePage() : CodePage(GetACP()) {}
    bool isLeadByte(unsigned char byte) const override { return IsDBCSLeadByte(byte) != 0; }
    std::string upper(std::string_view text) const override {
        std::string result(text);
        // The text is copied and upper-cased in place; empty text is returned without a call.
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
    // The cast below is valid only because wchar_t is 16 bits here; a build where it is not stops
    // at this line.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    if (!text.empty())
        CharUpperBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
}

namespace detail {

bool isLeadByte(unsigned codePage, unsigned char byte) { return IsDBCSLeadByteEx(codePage, byte) != 0; }

std::optional<std::u16string> decodeExactly(unsigned codePage, std::string_view bytes) {
    // A length of zero makes the system call fail, which would look like invalid bytes, so empty
    // input is answered first.
    if (bytes.empty()) return std::u16string();
    const int size = static_cast<int>(bytes.size());
    // Two passes: a null output first asks for the length, then the second call fills the buffer.
    // MB_ERR_INVALID_CHARS makes a bad sequence fail with 0, which becomes nothing.
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::u16string text(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                        reinterpret_cast<wchar_t*>(text.data()), n);
    return text;
}

std::optional<std::string> encodeExactly(unsigned codePage, std::u16string_view text) {
    if (text.empty()) return std::string();
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    BOOL lossy = FALSE;
    // Without WC_NO_BEST_FIT_CHARS the system puts a look-alike in place of a character it lacks.
    const int n =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, size, nullptr, 0, nullptr, &lossy);
    // `lossy` is set when some character had no byte form and the default character stood in.
    if (n <= 0 || lossy) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, size, bytes.data(), n, nullptr, &lossy);
    // Checked again on the writing pass, which converts the same text.
    if (lossy) return std::nullopt;
    return bytes;
}

} // namespace detail

} // namespace tolmarin
