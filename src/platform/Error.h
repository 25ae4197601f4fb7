#pragma once
// An error raised by a platform operation: the operation is abandoned and the message reaches the
// application's error box. Messages are ANSI (code page 932) text.
#include <stdexcept>
#include <string>

namespace tolmarin {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The conversion error of a text that spells no integer ("'%s' is not a valid integer value").
class ConversionError : public Error {
public:
    explicit ConversionError(const std::string& text);
};

// Formats a message with one %s (the only kind our messages take).
std::string formatMessage(const std::string& pattern, const std::string& argument);

} // namespace tolmarin
