#pragma once
// Whole-character rules for multi-byte text. In code page 932 the trail byte of a double-byte character
// can be 0x5C (a backslash) or an ASCII letter, so no byte test may look at it alone. The program's own
// texts are UTF-8, where every byte below 0x80 is a whole character; the settings file is in the
// system's ANSI code page unless a Unicode editor saved it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolmarin {

class CodePage {
public:
    // number: the Windows code page number (65001 for UTF-8).
    explicit CodePage(unsigned number) : number_(number) {}
    virtual ~CodePage() = default;
    unsigned number() const { return number_; }

    virtual bool isLeadByte(unsigned char byte) const = 0;
    // Upper-cases whole characters the way the system's upper-casing does.
    virtual std::string upper(std::string_view text) const = 0;

    // Offset of the character after the one starting at `pos` (never past text.size()).
    virtual std::size_t next(std::string_view text, std::size_t pos) const;
    // Offset of the start of the last character, or npos for an empty text.
    std::size_t lastCharStart(std::string_view text) const;
    // Equality ignoring letter case, by `upper`: the one case-blind comparison of the program. Texts
    // wholly in ASCII are compared without a conversion: upper-casing changes only their letters a to z
    // (a folder's thousands of names are compared so). Texts of different `caseLength` differ without
    // one: byte lengths would not do, as a character and its capital may differ in length in UTF-8
    // ("ⱥ" and "Ⱥ").
    bool sameText(std::string_view a, std::string_view b) const;
    // The length that upper-casing keeps: the bytes of a code page (the system upper-cases its texts in
    // place), the UTF-16 units of UTF-8 (the system upper-cases those in place).
    virtual std::size_t caseLength(std::string_view text) const { return text.size(); }

    // The scans for single-byte characters such as '\', ':', '=' or '|': whole characters only, so a
    // trail byte that looks like one never matches. Offsets, or npos when there is none.
    std::size_t findFirstOf(std::string_view text, std::string_view singleBytes, std::size_t from = 0) const;
    std::size_t findLastOf(std::string_view text, std::string_view singleBytes) const;
    // The last whole character of the text is the single byte c.
    bool endsWith(std::string_view text, char c) const;

    // Text in this code page to UTF-8, shown as well as it can be: a byte that starts no character of
    // the code page becomes U+FFFD on its own, and the byte after it is read afresh (so "Zo\xEB Photos"
    // on code page 932 keeps its blank).
    virtual std::string toUtf8(std::string_view bytes) const;
    // UTF-8 text in this code page when the code page spells every character of it, else nothing: never
    // a "?" nor a look-alike ("cafe" for "café"), which would name another file or none.
    virtual std::optional<std::string> fromUtf8(std::string_view text) const;
    // The text the bytes spell when they decode exactly: the way back gives the same bytes. Nothing for
    // bytes that are no text of this code page ("café" of code page 1252 on code page 932), or that
    // share their text with other bytes (some code pages map two spellings to one character).
    std::optional<std::string> exactText(std::string_view bytes) const;

private:
    unsigned number_;
};

// Every byte is below 0x80: the text is ASCII, in UTF-8 and in every ANSI code page alike.
bool isAscii(std::string_view text);

// Upper-cases UTF-16 text in place as the system does (off Windows: ASCII, Latin-1, the full-width Latin
// letters and "ⱥ", whose capital is shorter in UTF-8).
void upperUtf16(std::u16string& text);

// The rules of the program's own texts: UTF-8, upper-cased as the system upper-cases Unicode.
const CodePage& utf8Text();
// Code page 932 (Shift-JIS) with a fixed lead-byte table: the rules of a Japanese system on any host.
const CodePage& cp932();
// The ANSI code page of the running system, the settings file's: Windows asks the system, elsewhere
// code page 932.
const CodePage& ansiCodePage();
// The rules of another system's ANSI code page by its number (932, 936, 949, 950 and the single-byte
// ones such as 1251 and 1252), for reading what such a system wrote; nothing for a number the platform
// cannot convert.
const CodePage* windowsCodePage(unsigned number);

namespace detail {
bool isLeadByte(unsigned codePage, unsigned char byte);
// The platform's conversions of whole texts in a code page other than UTF-8: exact, or nothing.
std::optional<std::u16string> decodeExactly(unsigned codePage, std::string_view bytes);
std::optional<std::string> encodeExactly(unsigned codePage, std::u16string_view text);
} // namespace detail

} // namespace tolmarin
