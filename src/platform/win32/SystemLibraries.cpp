/*
 * Finds system functions by their full path in the system folder at first use, so only a call that
 * needs the shell or COM loads their library. Each caller keeps the address it got in a
 * function-local static, so the lookup runs once per function. Shell calls enter a COM apartment
 * on the calling thread first.
 */
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <objbase.h>
#include <shellapi.h>

#include <stdexcept>
#include <string>

namespace tolmarin::win32 {

FARPROC systemProc(const wchar_t* module, const char* name) {
    // From the system folder only, never from the program's or the current folder.
    std::wstring path(MAX_PATH, L'\0');
    // When the buffer is too small the call returns the size needed with the NUL; otherwise it
    // returns the length written without it. Hence the test with >= and one retry.
    UINT length = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    if (length >= path.size()) {
        path.resize(length);
        length = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    }
    path.resize(length);
    path += L'\\';
    path += module;
    // A library already loaded is used as it is. One loaded here keeps its load reference, so the
    // address stays valid.
    HMODULE library = GetModuleHandleW(path.c_str());
    if (!library) library = LoadLibraryW(path.c_str());
    FARPROC proc = library ? GetProcAddress(library, name) : nullptr;
    if (!proc) throw std::runtime_error(narrow(module) + ": " + name + " is not available");
    return proc;
}

void enterComApartment() {
    // An apartment is a thread's: each thread that uses COM enters its own.
    thread_local const bool entered = [] {
        static const auto coInitializeEx =
            systemFunction<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
        // The outcome is kept per thread, so a failed entry is not tried again on that thread.
        return SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }();
    (void)entered;
}

void shellOpen(HWND owner, const std::string& target) {
    // Looked up once; a missing library or function throws runtime_error on the first call.
    static const auto shellExecute = systemFunction<decltype(ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
    enterComApartment();
    shellExecute(owner, L"open", wide(target).c_str(), nullptr, nullptr, SW_SHOW);
}

void freeTaskMemory(void* memory) {
    static const auto coTaskMemFree = systemFunction<decltype(CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
    coTaskMemFree(memory);
}

} // namespace tolmarin::win32
