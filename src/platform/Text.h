#pragma once
// Numbers in text form, by the one grammar the program accepts everywhere: an optional sign and decimal
// digits within the signed 32-bit range, or at most eight hexadecimal digits after "$", "x", "X", "0x"
// or "0X", taken as a 32-bit pattern. Nothing else: no blanks, no trailing characters.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolmarin {

std::optional<std::int32_t> tryStrToInt(std::string_view text);
// As tryStrToInt, but a text that spells no number throws ConversionError.
std::int32_t strToInt(std::string_view text);

} // namespace tolmarin
