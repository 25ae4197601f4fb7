// Off Windows the program's rules run with the code page of a Japanese system, and other code pages
// convert through iconv.
#include "platform/CodePage.h"

#include <iconv.h>

#include <string>

namespace tolmarin {

const CodePage& ansiCodePage() { return cp932(); }

void upperUtf16(std::u16string& text) {
    for (char16_t& c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<char16_t>(c - 0x20);
        else if (c >= 0xFF41 && c <= 0xFF5A) // full-width Latin letters
            c = static_cast<char16_t>(c - 0x20);
        else if (c == 0x2C65) // "ⱥ", three bytes in UTF-8, whose capital "Ⱥ" has two
            c = 0x023A;
    }
}

namespace detail {

bool isLeadByte(unsigned codePage, unsigned char byte) {
    switch (codePage) {
    case 932: return cp932().isLeadByte(byte);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
    }
}

namespace {

// The bytes converted, or nothing when a byte sequence has no spelling in the target (or iconv knows
// neither code page).
std::optional<std::string> convert(std::string_view text, const std::string& to, const std::string& from) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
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
    // A sequence cut short at the end is no character either.
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (exact && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
        exact = false;
    out.append(buffer, outPtr);
    iconv_close(cd);
    if (!exact) return std::nullopt;
    return out;
}

std::string iconvName(unsigned codePage) { return "CP" + std::to_string(codePage); }

} // namespace

std::optional<std::u16string> decodeExactly(unsigned codePage, std::string_view bytes) {
    const std::optional<std::string> units = convert(bytes, "UTF-16LE", iconvName(codePage));
    if (!units) return std::nullopt;
    std::u16string text(units->size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>((*units)[2 * i]) |
                                        static_cast<unsigned char>((*units)[2 * i + 1]) << 8);
    return text;
}

std::optional<std::string> encodeExactly(unsigned codePage, std::u16string_view text) {
    std::string units;
    units.reserve(text.size() * 2);
    for (const char16_t c : text) {
        units += static_cast<char>(c & 0xFF);
        units += static_cast<char>(c >> 8);
    }
    return convert(units, iconvName(codePage), "UTF-16LE");
}

} // namespace detail

} // namespace tolmarin
