#pragma once
// System libraries that only a dialog or a click needs are loaded at their first use rather than with the
// program: the file dialogs' library alone brings in the print spooler (under Wine also the printing
// system's libraries), the shell and COM bring in more, and an unattended run needs none of them.
#include <windows.h>

#include <string>

namespace tolmarin::win32 {

// The address of `name` in the system library `module` (loaded from the system folder once and kept).
// Throws a runtime_error naming both when either is missing.
FARPROC systemProc(const wchar_t* module, const char* name);

// The same, typed: systemFunction<decltype(ShellExecuteA)>(L"shell32.dll", "ShellExecuteA").
template <typename Function> Function* systemFunction(const wchar_t* module, const char* name) {
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(systemProc(module, name)));
}

// Makes the calling thread a single-threaded COM apartment, once a thread, for the shell's folder
// browser, its open command and the imaging component. The apartment ends with the thread.
void enterComApartment();

// The shell's "open" of a file or an address, with COM entered first, as the shell wants it; the result is
// not looked at: what the shell does when nothing is registered for the target is the shell's to show.
void shellOpen(HWND owner, const std::string& target);

} // namespace tolmarin::win32
