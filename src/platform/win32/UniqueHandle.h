#pragma once
// One owner for every kind of system handle the program holds: closes it once, moves, never copies. A
// kind is described by a small traits type with Handle, invalid() and close(handle); each kind the
// program uses is a one-line alias below. close() returns whether closing succeeded (or nothing). Device
// contexts, selections and painting are kinds too: their handle is the small struct that giving back needs.
#include <windows.h>

#include <shlobj.h>

#include <type_traits>
#include <utility>

namespace tolmarin::win32 {

template <typename Traits> class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::invalid(); }
    Handle release() { return std::exchange(handle_, Traits::invalid()); }
    // Closes the handle held (if any) and takes the new one. False when closing failed, which matters
    // for a written file: its last data may not have reached the disk.
    bool reset(Handle handle = Traits::invalid()) {
        const Handle old = std::exchange(handle_, handle);
        if (old == Traits::invalid()) return true;
        if constexpr (std::is_void_v<decltype(Traits::close(old))>) {
            Traits::close(old);
            return true;
        } else {
            return Traits::close(old);
        }
    }

private:
    Handle handle_ = Traits::invalid();
};

// A kind whose empty value is `Invalid`, closed by one function of the system that returns non-zero on
// success (or returns nothing).
template <typename T, auto Close, auto Invalid = nullptr> struct ClosedBy {
    using Handle = T;
    static Handle invalid() {
        if constexpr (std::is_null_pointer_v<decltype(Invalid)>)
            return nullptr;
        else
            return reinterpret_cast<Handle>(Invalid);
    }
    static bool close(Handle handle) {
        if constexpr (std::is_void_v<decltype(Close(handle))>) {
            Close(handle);
            return true;
        } else {
            return Close(handle) != 0;
        }
    }
};

// The closing functions that report success otherwise.
inline bool closeKey(HKEY key) { return RegCloseKey(key) == ERROR_SUCCESS; }
inline bool freeGlobal(HGLOBAL memory) { return GlobalFree(memory) == nullptr; }
inline bool freeLocal(HLOCAL memory) { return LocalFree(memory) == nullptr; }
// Memory the shell or COM allocated for the caller (an item list, a path), freed by COM's allocator, whose
// library is loaded at its first use (SystemLibraries.cpp).
void freeTaskMemory(void* memory);

inline constexpr INT_PTR kInvalidHandleValue = -1; // INVALID_HANDLE_VALUE as a template argument

using FileHandle = UniqueHandle<ClosedBy<HANDLE, &CloseHandle, kInvalidHandleValue>>;
using FindHandle = UniqueHandle<ClosedBy<HANDLE, &FindClose, kInvalidHandleValue>>;
using ProcessHandle = UniqueHandle<ClosedBy<HANDLE, &CloseHandle>>;
using KeyHandle = UniqueHandle<ClosedBy<HKEY, &closeKey>>;
using WindowHandle = UniqueHandle<ClosedBy<HWND, &DestroyWindow>>;
using FontHandle = UniqueHandle<ClosedBy<HFONT, &DeleteObject>>;
using IconHandle = UniqueHandle<ClosedBy<HICON, &DestroyIcon>>;
using HookHandle = UniqueHandle<ClosedBy<HHOOK, &UnhookWindowsHookEx>>;
using GlobalMemory = UniqueHandle<ClosedBy<HGLOBAL, &freeGlobal>>;
using ItemIdList = UniqueHandle<ClosedBy<LPITEMIDLIST, &freeTaskMemory>>;
using TaskText = UniqueHandle<ClosedBy<PWSTR, &freeTaskMemory>>;
using LocalMemory = UniqueHandle<ClosedBy<HLOCAL, &freeLocal>>;
// A counted reference to a COM object, the one kind of handle that may be shared: each copy holds a
// reference of its own (AddRef), and each holder gives its own back once (Release). A function that
// hands out a reference fills put(), which lets go of the one held first.
template <typename Interface> class ComObject {
public:
    ComObject() = default;
    // Takes over a reference the caller holds.
    explicit ComObject(Interface* object) : object_(object) {}
    ComObject(const ComObject& other) : object_(other.object_) {
        if (object_) object_->AddRef();
    }
    ComObject(ComObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComObject& operator=(ComObject other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComObject() { reset(); }

    Interface* get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() {
        if (Interface* old = std::exchange(object_, nullptr)) old->Release();
    }
    Interface** put() {
        reset();
        return &object_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    // The object's interface `iid`, empty when it has none.
    template <typename Other> ComObject<Other> query(const GUID& iid) const {
        ComObject<Other> other;
        if (object_ && FAILED(object_->QueryInterface(iid, other.putVoid()))) other.reset();
        return other;
    }

private:
    Interface* object_ = nullptr;
};

// Kinds whose giving back needs more than the handle: the handle is a small struct of what it needs.

// A device context borrowed from a window (GetDC), given back with ReleaseDC.
struct BorrowedDc {
    using Handle = BorrowedDc;
    HWND window = nullptr;
    HDC dc = nullptr;
    bool operator==(const BorrowedDc&) const = default;
    static BorrowedDc invalid() { return {}; }
    static bool close(BorrowedDc held) { return ReleaseDC(held.window, held.dc) != 0; }
};
using WindowDc = UniqueHandle<BorrowedDc>;
inline WindowDc borrowDc(HWND window) {
    const HDC dc = GetDC(window);
    return dc ? WindowDc(BorrowedDc{window, dc}) : WindowDc();
}

// An object selected into a device context; the one it replaced is selected back.
struct SelectedObject {
    using Handle = SelectedObject;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
    bool operator==(const SelectedObject&) const = default;
    static SelectedObject invalid() { return {}; }
    static void close(SelectedObject held) { SelectObject(held.dc, held.previous); }
};
using Selection = UniqueHandle<SelectedObject>;
inline Selection selectInto(HDC dc, HGDIOBJ object) {
    const HGDIOBJ previous = dc && object ? SelectObject(dc, object) : nullptr;
    return previous && previous != HGDI_ERROR ? Selection(SelectedObject{dc, previous}) : Selection();
}

// A window's painting between BeginPaint and EndPaint.
struct PaintSession {
    using Handle = PaintSession;
    HWND window = nullptr;
    PAINTSTRUCT paint{};
    bool operator==(const PaintSession& other) const { return window == other.window; }
    static PaintSession invalid() { return {}; }
    static void close(PaintSession held) { EndPaint(held.window, &held.paint); }
};
using Painting = UniqueHandle<PaintSession>;
inline Painting beginPaint(HWND window) {
    PaintSession session{window, {}};
    return BeginPaint(window, &session.paint) ? Painting(session) : Painting();
}

} // namespace tolmarin::win32
