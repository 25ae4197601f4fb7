/*
 * Builds message texts: formatMessage fills one %s, and withSystemReason appends the system's
 * reason after a colon.
 */
#include "platform/Error.h"

namespace tolmarin {

std::string formatMessage(const std::string& pattern, const std::string& argument) {
    const auto at = pattern.find("%s");
    if (at == std::string::npos) return pattern;
    // Only the first %s is filled; a second one stays as it is.
    return pattern.substr(0, at) + argument + pattern.substr(at + 2);
}

std::string withSystemReason(const std::string& text, const std::string& reason) {
    return reason.empty() ? text : text + ": " + reason;
}

ConversionError::ConversionError(const std::string& text)
    : Error(formatMessage("'%s' is not a valid integer value", text)) {}

} // namespace tolmarin
