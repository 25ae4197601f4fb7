// Windows XP's kernel32 has no GetTickCount64, yet the thread library linked into the program imports it
// (for its timed waits), and Windows refuses to start a program that imports a function it lacks. This
// fills the thread library's import slot with a function of our own instead: the system's where it has
// one, else the 32-bit tick widened to 64 bits. The linker takes this definition before looking in the
// system's import libraries, so the program's import table no longer names the function.
#include "platform/TickCount.h"

#include <windows.h>

#include <atomic>

namespace {

using TickCount64 = ULONGLONG(WINAPI*)();

// Looked up on first use: no static initialiser, since the thread library may wait before they run.
std::atomic<TickCount64> systemTickCount64{nullptr};
std::atomic<bool> lookedUp{false};
std::atomic<std::uint64_t> widened{0};

ULONGLONG WINAPI tickCount64() {
    if (!lookedUp.load(std::memory_order_acquire)) {
        if (const HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
            systemTickCount64.store(reinterpret_cast<TickCount64>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "GetTickCount64"))));
        lookedUp.store(true, std::memory_order_release);
    }
    if (const TickCount64 system = systemTickCount64.load()) return system();
    return tolmarin::widenTickCount(GetTickCount(), widened);
}

} // namespace

// The import slot, under the name the import library gives it on each architecture.
#if defined(__i386__)
extern "C" TickCount64 importSlotTickCount64 __asm__("__imp__GetTickCount64@0");
TickCount64 importSlotTickCount64 = tickCount64;
#else
extern "C" TickCount64 importSlotTickCount64 __asm__("__imp_GetTickCount64");
TickCount64 importSlotTickCount64 = tickCount64;
#endif
