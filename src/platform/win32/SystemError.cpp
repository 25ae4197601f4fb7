#include "platform/win32/SystemError.h"

#include "platform/win32/UniqueHandle.h"

namespace tolmarin::win32 {

std::string systemErrorText(DWORD code) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    const LocalMemory owned(buffer);
    std::string text(buffer ? buffer : "", buffer ? length : 0);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return (text.empty() ? std::string() : text + " ") + "(" + std::to_string(code) + ")";
}

void throwLastError(const std::string& what) {
    const DWORD code = GetLastError();
    throw Error(what + ": " + systemErrorText(code));
}

} // namespace tolmarin::win32
