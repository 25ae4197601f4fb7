#pragma once
// An error raised by a platform operation: the operation is abandoned and the message reaches the
// application's error box. Messages are UTF-8 text.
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

// A broken promise between two parts of the program, never the fault of a user's file or input (rows
// handed to the reduction out of order, a kernel the processor lacks). It is no Error: its English text
// is for the programmer and never reaches the error box (see Application::guard).
class ProgrammingError : public std::logic_error {
public:
    explicit ProgrammingError(const std::string& what) : std::logic_error(what) {}
};

// Formats a message with one %s (the only kind our messages take).
std::string formatMessage(const std::string& pattern, const std::string& argument);

// The one shape of a failure the system gave a reason for: the program's text for the user, then the
// system's reason in its own words ("ファイル %s を作成できません: <reason>"), so that a locked file and a
// damaged one read differently. The text alone when there is no reason.
std::string withSystemReason(const std::string& text, const std::string& reason);

} // namespace tolmarin
