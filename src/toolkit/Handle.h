#pragma once
// The handle kinds of the window toolkit, each a one-line alias naming its type and its closing
// function.
#include <windows.h>

#include <shlobj.h>

#include "platform/win32/UniqueHandle.h"

namespace tolmarin::toolkit {

// The project's one owner of system handles.
using win32::UniqueHandle;

// Handles whose empty value is null, closed by one function of the system.
template <typename T, auto Close> struct NullInvalid {
    using Handle = T;
    static constexpr Handle invalid() { return nullptr; }
    static void close(Handle handle) { Close(handle); }
};

using WindowHandle = UniqueHandle<NullInvalid<HWND, &DestroyWindow>>;
using FontHandle = UniqueHandle<NullInvalid<HFONT, &DeleteObject>>;
using IconHandle = UniqueHandle<NullInvalid<HICON, &DestroyIcon>>;
using HookHandle = UniqueHandle<NullInvalid<HHOOK, &UnhookWindowsHookEx>>;
using GlobalMemory = UniqueHandle<NullInvalid<HGLOBAL, &GlobalFree>>;
// An item list the shell allocated; freed by COM's allocator, whose library is loaded at the first use.
void freeItemIdList(LPITEMIDLIST list);
using ItemIdList = UniqueHandle<NullInvalid<LPITEMIDLIST, &freeItemIdList>>;

// A device context borrowed from a window (GetDC), given back on every path.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context; the previous one is selected back on every path.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        if (old_) SelectObject(dc_, old_);
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

} // namespace tolmarin::toolkit
