#pragma once
// Whole-character rules for multi-byte ANSI text. In code page 932 the trail byte of a double-byte
// character can be 0x5C (a backslash) or an ASCII letter, so no byte test may look at it alone.
#include <cstddef>
#include <string>
#include <string_view>

namespace tolmarin {

class CodePage {
public:
    virtual ~CodePage() = default;
    virtual bool isLeadByte(unsigned char byte) const = 0;
    // Upper-cases whole characters the way the system's ANSI upper-casing does.
    virtual std::string upper(std::string_view text) const = 0;

    // Offset of the character after the one starting at `pos` (never past text.size()).
    std::size_t next(std::string_view text, std::size_t pos) const;
    // Offset of the start of the last character, or npos for an empty text.
    std::size_t lastCharStart(std::string_view text) const;
    // Case-insensitive equality by `upper`.
    bool sameText(std::string_view a, std::string_view b) const;

    // The scans for single-byte characters such as '\', ':', '=' or '|': whole characters only, so a
    // trail byte that looks like one never matches. Offsets, or npos when there is none.
    std::size_t findFirstOf(std::string_view text, std::string_view singleBytes, std::size_t from = 0) const;
    std::size_t findLastOf(std::string_view text, std::string_view singleBytes) const;
    // The last whole character of the text is the single byte c.
    bool endsWith(std::string_view text, char c) const;
};

// The program's own texts are written in UTF-8 and live at run time, like all data the program handles,
// in the system's ANSI code page: ansi(u8-text) converts one. Characters the code page lacks become '?'.
std::string ansi(std::string_view utf8);
// ANSI text of the system code page to UTF-8 (for display through wide-character interfaces).
std::string utf8(std::string_view ansiText);

// Code page 932 (Shift-JIS) with a fixed lead-byte table: the rules of a Japanese system on any host.
const CodePage& cp932();
// The code page of the running system: Windows asks the system, elsewhere code page 932.
const CodePage& systemCodePage();

} // namespace tolmarin
