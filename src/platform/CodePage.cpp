#include "platform/CodePage.h"

#include "platform/Unicode.h"

#include <algorithm>

namespace tolmarin {

std::size_t CodePage::next(std::string_view text, std::size_t pos) const {
    if (pos >= text.size()) return text.size();
    if (isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) return pos + 2;
    return pos + 1;
}

std::size_t CodePage::lastCharStart(std::string_view text) const {
    std::size_t last = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size(); pos = next(text, pos))
        last = pos;
    return last;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool CodePage::sameText(std::string_view a, std::string_view b) const {
    if (caseLength(a) != caseLength(b)) return false;
    if (isAscii(a) && isAscii(b)) {
        const auto upperAscii = [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        };
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&](char x, char y) { return upperAscii(x) == upperAscii(y); });
    }
    return upper(a) == upper(b);
}

std::size_t CodePage::findFirstOf(std::string_view text, std::string_view singleBytes,
                                  std::size_t from) const {
    for (std::size_t pos = from; pos < text.size();) {
        const std::size_t after = next(text, pos);
        if (after == pos + 1 && singleBytes.find(text[pos]) != std::string_view::npos) return pos;
        pos = after;
    }
    return std::string_view::npos;
}

std::size_t CodePage::findLastOf(std::string_view text, std::string_view singleBytes) const {
    std::size_t found = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t after = next(text, pos);
        if (after == pos + 1 && singleBytes.find(text[pos]) != std::string_view::npos) found = pos;
        pos = after;
    }
    return found;
}

bool CodePage::endsWith(std::string_view text, char c) const {
    const std::size_t last = lastCharStart(text);
    return last != std::string_view::npos && last + 1 == text.size() && text[last] == c;
}

std::string CodePage::toUtf8(std::string_view bytes) const {
    if (const std::optional<std::u16string> whole = detail::decodeExactly(number_, bytes))
        return fromUtf16(*whole);
    std::string out;
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t after = next(bytes, pos);
        std::optional<std::u16string> character =
            detail::decodeExactly(number_, bytes.substr(pos, after - pos));
        if (!character) after = pos + 1; // the byte after a lead byte that starts nothing is read afresh
        out += character ? fromUtf16(*character) : std::string(kUnreadable);
        pos = after;
    }
    return out;
}

std::optional<std::string> CodePage::fromUtf8(std::string_view text) const {
    const std::u16string units = toUtf16(text);
    std::optional<std::string> bytes = detail::encodeExactly(number_, units);
    // The way back must give the same text: some code pages map several characters to one spelling.
    if (!bytes || detail::decodeExactly(number_, *bytes) != units) return std::nullopt;
    return bytes;
}

std::optional<std::string> CodePage::exactText(std::string_view bytes) const {
    std::string text = toUtf8(bytes);
    if (fromUtf8(text) != bytes) return std::nullopt;
    return text;
}

namespace {

class Cp932 final : public CodePage {
public:
    Cp932() : CodePage(932) {}
    bool isLeadByte(unsigned char byte) const override {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
    // Like the system's upper-casing on a Japanese system: ASCII letters and the full-width Latin
    // letters (0x8281..0x829A become 0x8260..0x8279); trail bytes are never touched on their own.
    std::string upper(std::string_view text) const override {
        std::string result(text);
        for (std::size_t pos = 0; pos < result.size();) {
            const std::size_t after = next(result, pos);
            if (after == pos + 1) {
                if (result[pos] >= 'a' && result[pos] <= 'z') result[pos] = char(result[pos] - 'a' + 'A');
            } else if (after == pos + 2 && static_cast<unsigned char>(result[pos]) == 0x82) {
                const auto trail = static_cast<unsigned char>(result[pos + 1]);
                if (trail >= 0x81 && trail <= 0x9A) result[pos + 1] = char(trail - 0x21);
            }
            pos = after;
        }
        return result;
    }
};

// UTF-8: a character is its lead byte and the continuation bytes after it. Upper-casing goes through
// UTF-16, where the system's rule works.
class Utf8 final : public CodePage {
public:
    Utf8() : CodePage(65001) {}
    bool isLeadByte(unsigned char byte) const override { return byte >= 0xC0; }
    std::size_t next(std::string_view text, std::size_t pos) const override {
        if (pos >= text.size()) return text.size();
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
        return pos;
    }
    std::string upper(std::string_view text) const override {
        std::u16string units = toUtf16(text);
        upperUtf16(units);
        return fromUtf16(units);
    }
    // The program's texts are UTF-8 already; bytes that are no UTF-8 show as U+FFFD.
    std::string toUtf8(std::string_view bytes) const override { return fromUtf16(toUtf16(bytes)); }
    std::optional<std::string> fromUtf8(std::string_view text) const override { return std::string(text); }
    // One unit for each byte that starts a character, two for a character beyond the basic plane.
    std::size_t caseLength(std::string_view text) const override {
        std::size_t units = 0;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            units += (byte & 0xC0) != 0x80;
            units += byte >= 0xF0;
        }
        return units;
    }
};

// Another system's code page: its lead bytes as the platform knows them, each whole character
// upper-cased through UTF-16 where the code page spells the capital.
class OtherCodePage final : public CodePage {
public:
    explicit OtherCodePage(unsigned number) : CodePage(number) {}
    bool isLeadByte(unsigned char byte) const override { return detail::isLeadByte(number(), byte); }
    std::string upper(std::string_view text) const override {
        std::string out;
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t after = next(text, pos);
            const std::string_view character = text.substr(pos, after - pos);
            std::optional<std::string> capital;
            if (std::optional<std::u16string> units = detail::decodeExactly(number(), character)) {
                upperUtf16(*units);
                capital = detail::encodeExactly(number(), *units);
            }
            if (capital && capital->size() != character.size())
                capital.reset(); // in place, as the system does
            out += capital.value_or(std::string(character));
            pos = after;
        }
        return out;
    }
};

} // namespace

const CodePage* windowsCodePage(unsigned number) {
    static const OtherCodePage known[] = {
        OtherCodePage(874),  OtherCodePage(932),  OtherCodePage(936),  OtherCodePage(949),
        OtherCodePage(950),  OtherCodePage(1250), OtherCodePage(1251), OtherCodePage(1252),
        OtherCodePage(1253), OtherCodePage(1254), OtherCodePage(1255), OtherCodePage(1256),
        OtherCodePage(1257), OtherCodePage(1258),
    };
    for (const OtherCodePage& cp : known)
        if (cp.number() == number && detail::decodeExactly(number, "a")) return &cp;
    return nullptr;
}

const CodePage& utf8Text() {
    static const Utf8 instance;
    return instance;
}

const CodePage& cp932() {
    static const Cp932 instance;
    return instance;
}

} // namespace tolmarin
