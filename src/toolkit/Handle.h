#pragma once
// One owner for every kind of system handle: not copyable, movable, closes what it holds exactly once.
// Each handle kind is a one-line alias naming its type and its closing function.
#include <windows.h>

#include <shlobj.h>
#include <utility>

namespace tolmarin::toolkit {

template <typename Traits> class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() = default;
    explicit UniqueHandle(Type handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Type get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::invalid(); }
    // Gives up ownership without closing.
    Type release() { return std::exchange(handle_, Traits::invalid()); }
    void reset(Type handle = Traits::invalid()) {
        const Type old = std::exchange(handle_, handle);
        if (old != Traits::invalid()) Traits::close(old);
    }

private:
    Type handle_ = Traits::invalid();
};

// Handles whose empty value is null, closed by one function of the system.
template <typename T, auto Close> struct NullInvalid {
    using Type = T;
    static constexpr Type invalid() { return nullptr; }
    static void close(Type handle) { Close(handle); }
};

// Handles whose empty value is INVALID_HANDLE_VALUE (files, directory searches).
template <auto Close> struct InvalidValueInvalid {
    using Type = HANDLE;
    static Type invalid() { return INVALID_HANDLE_VALUE; }
    static void close(Type handle) { Close(handle); }
};

using WindowHandle = UniqueHandle<NullInvalid<HWND, &DestroyWindow>>;
using FontHandle = UniqueHandle<NullInvalid<HFONT, &DeleteObject>>;
using BrushHandle = UniqueHandle<NullInvalid<HBRUSH, &DeleteObject>>;
using GdiBitmapHandle = UniqueHandle<NullInvalid<HBITMAP, &DeleteObject>>;
using IconHandle = UniqueHandle<NullInvalid<HICON, &DestroyIcon>>;
using HookHandle = UniqueHandle<NullInvalid<HHOOK, &UnhookWindowsHookEx>>;
using GlobalMemory = UniqueHandle<NullInvalid<HGLOBAL, &GlobalFree>>;
using ItemIdList = UniqueHandle<NullInvalid<LPITEMIDLIST, &CoTaskMemFree>>;
using MemoryDc = UniqueHandle<NullInvalid<HDC, &DeleteDC>>;
using FileHandle = UniqueHandle<InvalidValueInvalid<&CloseHandle>>;
using FindHandle = UniqueHandle<InvalidValueInvalid<&FindClose>>;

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
