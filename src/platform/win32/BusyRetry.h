#pragma once
// A file call that another program refuses for a moment, tried again.
#include <windows.h>

namespace tolmarin::win32 {

// Another program may hold a file for a moment: a virus scanner, a backup tool, or another copy of
// this program putting its new settings in place.
inline bool busy(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Runs the attempt until it succeeds, or for about a second while the refusal is a transient one. On
// failure the last error is the attempt's own.
template <typename Attempt> bool retryWhileBusy(Attempt attempt, bool (*transient)(DWORD) = busy) {
    for (int tries = 0;; ++tries) {
        if (attempt()) return true;
        const DWORD error = GetLastError();
        if (tries >= 40 || !transient(error)) {
            SetLastError(error);
            return false;
        }
        Sleep(25);
    }
}

} // namespace tolmarin::win32
