/*
 * Parses a signed 32-bit integer from decimal text with an optional sign, or from hexadecimal text
 * after "$", "x", "X", "0x" or "0X". tryStrToInt gives nullopt for any other form, and strToInt
 * throws ConversionError instead.
 */
#include "platform/Text.h"

#include "platform/Error.h"

#include <string>

namespace tolmarin {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Up to eight digits are read as unsigned and then cast to signed, so "$FFFFFFFF" gives -1.
std::optional<std::int32_t> parseHex(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> tryStrToInt(std::string_view text) {
    if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X"))
        return parseHex(text.substr(1));
    if (text.starts_with("0x") || text.starts_with("0X")) return parseHex(text.substr(2));

    // A sign is taken only before decimal text; in "-0x10" the 'x' fails as a digit.
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit allows 2147483648 so that "-2147483648" can be read; the positive bound is
        // checked after the sign is applied.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t strToInt(std::string_view text) {
    if (auto value = tryStrToInt(text)) return *value;
    throw ConversionError(std::string(text));
}

} // namespace tolmarin
