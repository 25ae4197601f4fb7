#pragma once
// The program keeps every text in UTF-8; the system's wide-character functions take and give UTF-16.
// A file name may hold a lone surrogate (the file system never checks its names), so both directions
// carry one as its own three-byte sequence, as WTF-8 does: every name comes back exactly as it was.
#include <string>
#include <string_view>

namespace tolmarin {

// U+FFFD in UTF-8: what a text shows in place of bytes that spell no character.
constexpr std::string_view kUnreadable = "\xEF\xBF\xBD";

// UTF-8 (lone surrogates included) to UTF-16. A byte that starts no valid sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view text);
// UTF-16 to UTF-8; a lone surrogate keeps its value.
std::string fromUtf16(std::u16string_view text);
// The bytes are UTF-8 throughout: no broken or overlong sequence, no surrogate, nothing past U+10FFFF.
bool isUtf8(std::string_view text);
// Appends one code point in UTF-8 (a surrogate, as WTF-8 keeps it, as its own three bytes).
void appendUtf8(char32_t codePoint, std::string& out);

} // namespace tolmarin
