#pragma once
// Device-context helpers of the window toolkit; the handle kinds it owns come from the one handle
// header.
#include <windows.h>

#include "platform/win32/UniqueHandle.h"

namespace tolmarin::toolkit {

// Every owned handle kind is one alias of the project's one owner.
using win32::FontHandle;
using win32::GlobalMemory;
using win32::HookHandle;
using win32::IconHandle;
using win32::ItemIdList;
using win32::UniqueHandle;
using win32::WindowHandle;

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
