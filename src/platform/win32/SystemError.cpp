/*
 * Turns Win32 codes and HRESULTs into readable text and Error values. messageOf asks the system
 * for its message. followedBy appends the number in parentheses. The systemError overloads pass
 * the result to withSystemReason. throwLastError reads GetLastError before anything else can
 * overwrite it.
 */
#include "platform/win32/SystemError.h"

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <cstdio>

namespace tolmarin::win32 {

namespace {

// The system's own text for a code, without its trailing line break; empty when it has none.
std::string messageOf(DWORD code) {
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address
    // through the buffer argument, hence the pointer-to-pointer cast.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Frees the system's buffer with LocalFree on every path, a null one included.
    const LocalMemory owned(buffer);
    std::string text = buffer ? narrow(std::wstring_view(buffer, length)) : std::string();
    // System messages end in a line break, sometimes after a space; all such trailing characters
    // are cut.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string followedBy(const std::string& text, const std::string& number) {
    // "Access is denied." with "5" gives "Access is denied. (5)". An empty text gives "(5)" alone.
    return (text.empty() ? std::string() : text + " ") + "(" + number + ")";
}

} // namespace

std::string systemErrorText(DWORD code) { return followedBy(messageOf(code), std::to_string(code)); }

std::string resultText(HRESULT result) {
    char number[16];
    // Eight upper-case digits, zero-padded, after "0x", for example 0x80004005. Sixteen bytes hold
    // those ten characters and the NUL.
    std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(result));
    // The result is looked up as a message number; one the system has no text for gives only the
    // number.
    return followedBy(messageOf(static_cast<DWORD>(result)), number);
}

Error systemError(const std::string& text, HRESULT result) {
    return Error(withSystemReason(text, resultText(result)));
}

void throwResult(const std::string& what, HRESULT result) { throw systemError(what, result); }

void writeDebugOutput(const std::string& line) {
    const std::wstring text = wide(line + "\n");
    // Two passes as in any conversion: the first call asks for the length, the second fills the
    // string.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), ansi.data(), n, nullptr, nullptr);
    OutputDebugStringA(ansi.c_str());
}

// A code of 0 says the system gave no reason: the text alone.
Error systemError(const std::string& text, DWORD code) {
    // For a code of 0 the reason passed on is empty, not "(0)".
    return Error(withSystemReason(text, code == ERROR_SUCCESS ? std::string() : systemErrorText(code)));
}

void throwLastError(const std::string& what) {
    const DWORD code = GetLastError();
    throw systemError(what, code);
}

} // namespace tolmarin::win32
