#pragma once
// Whole-character rules for multi-byte text. In code page 932 the trail byte of a double-byte character
// can be 0x5C (a backslash) or an ASCII letter, so no byte test may look at it alone. The program's own
// texts are UTF-8, where every byte below 0x80 is a whole character; the settings file alone is in the
// system's ANSI code page.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolmarin {

class CodePage {
public:
    virtual ~CodePage() = default;
    virtual bool isLeadByte(unsigned char byte) const = 0;
    // Upper-cases whole characters the way the system's upper-casing does.
    virtual std::string upper(std::string_view text) const = 0;

    // Offset of the character after the one starting at `pos` (never past text.size()).
    virtual std::size_t next(std::string_view text, std::size_t pos) const;
    // Offset of the start of the last character, or npos for an empty text.
    std::size_t lastCharStart(std::string_view text) const;
    // Case-insensitive equality by `upper`. Texts wholly in ASCII are compared without a conversion:
    // upper-casing changes only their letters a to z (a folder's thousands of names are compared so).
    bool sameText(std::string_view a, std::string_view b) const;

    // The scans for single-byte characters such as '\', ':', '=' or '|': whole characters only, so a
    // trail byte that looks like one never matches. Offsets, or npos when there is none.
    std::size_t findFirstOf(std::string_view text, std::string_view singleBytes, std::size_t from = 0) const;
    std::size_t findLastOf(std::string_view text, std::string_view singleBytes) const;
    // The last whole character of the text is the single byte c.
    bool endsWith(std::string_view text, char c) const;
};

// Every byte is below 0x80: the text is ASCII, in UTF-8 and in every ANSI code page alike.
bool isAscii(std::string_view text);

// Upper-cases UTF-16 text in place as the system does (off Windows: ASCII, Latin-1 and the full-width
// Latin letters).
void upperUtf16(std::u16string& text);

// Text in the system's ANSI code page (the settings file's) to UTF-8.
std::string fromAnsi(std::string_view ansiText);
// UTF-8 text in the system's ANSI code page when the code page spells every character of it, else
// nothing: never a "?" nor a look-alike ("cafe" for "café"), which would name another file or none.
std::optional<std::string> toAnsi(std::string_view text);

// The rules of the program's own texts: UTF-8, upper-cased as the system upper-cases Unicode.
const CodePage& utf8Text();
// Code page 932 (Shift-JIS) with a fixed lead-byte table: the rules of a Japanese system on any host.
const CodePage& cp932();
// The ANSI code page of the running system, the settings file's: Windows asks the system, elsewhere
// code page 932.
const CodePage& ansiCodePage();

} // namespace tolmarin
