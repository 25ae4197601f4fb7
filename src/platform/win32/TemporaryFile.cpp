/*
 * Creates a new, empty file under a fresh name beside a target, after this machine's stale
 * leftovers there are removed. Later the file is renamed over the target or deleted. CREATE_NEW
 * proves the name was free. The handle closes at once and only the path is kept. keep() clears the
 * path after a successful move, so the destructor leaves the file alone.
 */
#include "platform/win32/TemporaryFile.h"

#include "platform/PathRules.h"
#include "platform/win32/BusyRetry.h"
#include "platform/win32/StaleTemporaryFiles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/TemporaryFileName.h"
#include "platform/win32/UniqueHandle.h"

#include <utility>

namespace tolmarin::win32 {

TemporaryFile::TemporaryFile(const std::string& besideFile, const std::string& machine) {
    // Counts up across every TemporaryFile of the process, so a second file in one process gets a
    // new number.
    static unsigned counter = 0;
    const std::string folder = ExtractFilePath(besideFile);
    removeStaleTemporaryFiles(folder, machine);
    // A name already taken, such as one left by an earlier run with the same process id, moves on
    // to the next number. Any other error ends the loop with no path, and usable() is false.
    for (int tries = 0; tries < 100; ++tries) {
        std::wstring path = systemPath(folder + temporaryFileName(machine, GetCurrentProcessId(), ++counter));
        // The handle closes at the end of this iteration; the empty file stays on disk under its
        // name.
        FileHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            path_ = std::move(path);
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return;
    }
}

TemporaryFile::~TemporaryFile() {
    if (path_.empty()) return;
    // A copy of a read-only file is read-only as well and would refuse to go.
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path_.c_str());
}

bool moveIntoPlace(TemporaryFile& temp, const std::string& target, DWORD targetAttributes) {
    // The target's attributes, without TEMPORARY, go to the new file. INVALID_FILE_ATTRIBUTES
    // leaves the new file's attributes as they are.
    if (targetAttributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(temp.path(), targetAttributes & ~DWORD(FILE_ATTRIBUTE_TEMPORARY));
    // A target being read elsewhere refuses the rename for that moment (access denied on some systems).
    const auto transient = [](DWORD error) { return busy(error) || error == ERROR_ACCESS_DENIED; };
    const std::wstring targetPath = systemPath(target);
    const bool moved = retryWhileBusy(
        [&] {
            return MoveFileExW(temp.path(), targetPath.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        },
        transient);
    // The file now sits at the target path, so the destructor must not delete it.
    if (moved) temp.keep();
    return moved;
}

} // namespace tolmarin::win32
