#include "platform/win32/TemporaryFileName.h"

namespace tolmarin::win32 {

std::string temporaryFileName(DWORD process, unsigned number) {
    return std::string(kTemporaryPrefix) + std::to_string(process) + "-" + std::to_string(number) +
           std::string(kTemporaryExtension);
}

std::optional<DWORD> temporaryFileOwner(std::string_view name) {
    const auto digits = [&name]() {
        std::size_t n = 0;
        while (n < name.size() && name[n] >= '0' && name[n] <= '9')
            ++n;
        const std::string_view run = name.substr(0, n);
        name.remove_prefix(n);
        return run;
    };
    if (!name.starts_with(kTemporaryPrefix)) return std::nullopt;
    name.remove_prefix(kTemporaryPrefix.size());
    const std::string_view process = digits();
    if (process.empty() || process.size() > 10 || !name.starts_with('-')) return std::nullopt;
    name.remove_prefix(1);
    if (digits().empty() || name != kTemporaryExtension) return std::nullopt;
    const unsigned long long id = std::stoull(std::string(process));
    if (id > MAXDWORD) return std::nullopt;
    return static_cast<DWORD>(id);
}

} // namespace tolmarin::win32
