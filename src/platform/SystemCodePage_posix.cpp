// Off Windows the program's rules run with the code page of a Japanese system.
#include "platform/CodePage.h"

#include <iconv.h>

#include <stdexcept>

namespace tolmarin {

const CodePage& ansiCodePage() { return cp932(); }

void upperUtf16(std::u16string& text) {
    for (char16_t& c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<char16_t>(c - 0x20);
        else if (c >= 0xFF41 && c <= 0xFF5A) // full-width Latin letters
            c = static_cast<char16_t>(c - 0x20);
    }
}

namespace {

// The text converted, or nothing when a character has no spelling in the target.
std::optional<std::string> convert(std::string_view text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    bool exact = true;
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) && outPtr == buffer) {
            exact = false;
            break;
        }
        out.append(buffer, outPtr);
    }
    iconv_close(cd);
    if (!exact) return std::nullopt;
    return out;
}

} // namespace

std::string fromAnsi(std::string_view ansiText) {
    // Every byte sequence reads as something: a byte that starts no character stays a U+FFFD.
    std::string out;
    for (std::size_t pos = 0; pos < ansiText.size();) {
        const std::size_t next = cp932().next(ansiText, pos);
        out += convert(ansiText.substr(pos, next - pos), "UTF-8", "CP932").value_or("\xEF\xBF\xBD");
        pos = next;
    }
    return out;
}

std::optional<std::string> toAnsi(std::string_view text) { return convert(text, "CP932", "UTF-8"); }

} // namespace tolmarin
