/*
 * Builds and parses the names of temporary files. temporaryFileName joins prefix, machine, process
 * id and counter with dashes. temporaryFileOwner reverses it: it accepts the three-part current
 * form and the two-part earlier form and rejects any other name. The stale-file sweep therefore
 * touches only names of these two shapes.
 */
#include "platform/win32/TemporaryFileName.h"

#include <algorithm>
#include <vector>

namespace tolmarin::win32 {

namespace {

constexpr std::size_t kMachineDigits = 16;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

template <typename Test> bool allOf(std::string_view run, Test test) {
    // An empty run fails, so "~tlm-1.tmp" has no valid process part.
    return !run.empty() && std::all_of(run.begin(), run.end(), test);
}

std::vector<std::string_view> partsBetweenDashes(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t dash; (dash = text.find('-')) != std::string_view::npos; text.remove_prefix(dash + 1))
        parts.push_back(text.substr(0, dash));
    parts.push_back(text);
    return parts;
}

} // namespace

std::string temporaryFileName(const std::string& machine, DWORD process, unsigned number) {
    return std::string(kTemporaryPrefix) + machine + "-" + std::to_string(process) + "-" +
           std::to_string(number) + std::string(kTemporaryExtension);
}

std::optional<TemporaryFileOwner> temporaryFileOwner(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporaryExtension)) return std::nullopt;
    name = name.substr(kTemporaryPrefix.size(),
                       name.size() - kTemporaryPrefix.size() - kTemporaryExtension.size());
    const std::vector<std::string_view> parts = partsBetweenDashes(name);
    const bool earlier = parts.size() == 2;
    // The current form needs exactly sixteen lower-case hex digits before its first dash.
    if (!earlier && !(parts.size() == 3 && parts[0].size() == kMachineDigits && allOf(parts[0], isHexDigit)))
        return std::nullopt;
    const std::string_view process = parts[parts.size() - 2], number = parts.back();
    // At most ten digits keeps stoull below overflow. The check after it still rejects, for
    // example, 4294967296.
    if (!allOf(process, isDigit) || process.size() > 10 || !allOf(number, isDigit)) return std::nullopt;
    const unsigned long long id = std::stoull(std::string(process));
    if (id > MAXDWORD) return std::nullopt;
    // "~tlm0123456789abcdef-4242-7.tmp" gives machine "0123456789abcdef" and process 4242.
    // "~tlm4242-7.tmp" gives an empty machine and the same process.
    return TemporaryFileOwner{earlier ? std::string() : std::string(parts[0]), static_cast<DWORD>(id)};
}

} // namespace tolmarin::win32
