#include "platform/win32/FileCopy.h"

#include "platform/win32/BusyRetry.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/InPlaceRewrite.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/TemporaryFile.h"
#include "platform/win32/UniqueHandle.h"

#include <windows.h>

namespace tolmarin::win32 {

namespace {

// The code of the failure just met; `otherwise` where the system left none.
DWORD lastErrorOr(DWORD otherwise) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : otherwise;
}

} // namespace

DWORD copyReplacing(const std::string& source, const std::string& target, const std::string& machine) {
    const DWORD attributes = attributesOf(target);
    // A read-only file or a folder in the target's place: as the system itself would refuse it.
    if (attributes != INVALID_FILE_ATTRIBUTES && !isReplaceableAttributes(attributes))
        return ERROR_ACCESS_DENIED;
    TemporaryFile temp(target, machine);
    if (!temp.usable()) {
        // A folder that lets its files be rewritten but no new one be made (a locked-down installation
        // folder, or a disk without a free entry): the copy writes the target itself, and puts the old
        // picture back when it cannot finish (a full disk).
        if (attributes == INVALID_FILE_ATTRIBUTES) return lastErrorOr(ERROR_ACCESS_DENIED);
        FileHandle from;
        const bool opened = retryWhileBusy([&] {
            from = FileHandle(CreateFileW(systemPath(source).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
            return static_cast<bool>(from);
        });
        if (!opened) return lastErrorOr(ERROR_ACCESS_DENIED);
        if (rewriteInPlace(target, [&](HANDLE to) { return copyContent(from.get(), to); }) !=
            InPlace::Rewritten)
            return lastErrorOr(ERROR_WRITE_FAULT);
        return ERROR_SUCCESS;
    }
    if (!CopyFileW(systemPath(source).c_str(), temp.path(), FALSE)) return lastErrorOr(ERROR_READ_FAULT);
    // The copy takes the source's attributes; a read-only one would refuse the next copy.
    const DWORD copied = GetFileAttributesW(temp.path());
    if (isReadOnlyAttributes(copied)) {
        const DWORD cleared = copied & ~DWORD(FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(temp.path(), cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL);
    }
    return moveIntoPlace(temp, target, attributes) ? ERROR_SUCCESS : lastErrorOr(ERROR_ACCESS_DENIED);
}

} // namespace tolmarin::win32
