/*
 * Converts text between UTF-8 and UTF-16 while keeping lone surrogates, which decode reads in
 * their three-byte form and appendUtf8 writes back the same way. toUtf16 and isUtf8 both walk the
 * text with decode, so they agree on which bytes are broken. fromUtf16 pairs surrogates itself
 * before appendUtf8.
 */
#include "platform/Unicode.h"

namespace tolmarin {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from the text at `pos`, which moves past it; a broken sequence is one byte long.
char32_t decode(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0, minimum = 0;
    // 0xC0 and 0xC1 start only overlong two-byte forms, and a lead above 0xF4 only values past
    // U+10FFFF, so neither is taken as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    // A sequence cut off by the end of the text gives one U+FFFD for its lead byte, and the bytes
    // after it are decoded on their own.
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    // Overlong forms would give a second spelling of the same text (a second "\" for a path rule).
    if (value < minimum || value > 0x10FFFF) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return value;
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decode(text, pos);
        // Below 0x10000, surrogate values from the WTF-8 form included, this is one unit; above
        // it, a pair: U+1F600 gives 0xF600, so 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

bool isUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = decode(text, pos);
        // A U+FFFD spelled in the text decodes to the same value as a broken byte; only when the
        // consumed span is exactly the three bytes of kUnreadable is it a real character.
        if (c == kReplacement && text.substr(start, pos - start) != kUnreadable) return false;
        if (isHighSurrogate(c) || isLowSurrogate(c)) return false;
    }
    return true;
}

std::string fromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        // Only a high surrogate followed by a low one joins: 0xD83D 0xDE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = U+1F600.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
            ++i;
        } else {
            appendUtf8(c, out); // a lone surrogate too, as its own three bytes
        }
    }
    return out;
}

} // namespace tolmarin
