#include "platform/win32/StaleTemporaryFiles.h"

#include "platform/win32/SystemPath.h"
#include "platform/win32/TemporaryFileName.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace tolmarin::win32 {

namespace {

// True while a process of that id runs; one that runs under another user and may not be opened counts.
bool processRuns(DWORD id) {
    const ProcessHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

} // namespace

// One of this machine goes when no process of its id runs any more, or when its id is ours (this process
// holds no temporary file while it looks, so an earlier process had the id). A name of an earlier
// version, which says no machine, is judged as if it were this machine's, as that version judged it. A file
// whose process runs stays, whatever its times say: a copy takes the source's times, so they tell nothing of
// when the copy began. (An id that went to another program since stays until that program ends.)
void removeStaleTemporaryFiles(const std::string& folder, const std::string& machine) {
    WIN32_FIND_DATAW entry{};
    const std::string pattern =
        folder + std::string(kTemporaryPrefix) + "*" + std::string(kTemporaryExtension);
    const FindHandle find(FindFirstFileW(systemPath(pattern).c_str(), &entry));
    if (!find) return;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::string name = narrow(entry.cFileName);
        const std::optional<TemporaryFileOwner> owner = temporaryFileOwner(name);
        if (!owner || (!owner->machine.empty() && owner->machine != machine)) continue;
        if (owner->process != GetCurrentProcessId() && processRuns(owner->process)) continue;
        const std::wstring path = systemPath(folder + name);
        // A copy of a read-only picture is read-only until it is finished.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
            SetFileAttributesW(path.c_str(), entry.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find.get(), &entry));
}

} // namespace tolmarin::win32
