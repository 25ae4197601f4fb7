/*
 * Writes over an existing file through one exclusive handle. The file's old bytes are kept in
 * memory so they can be written back when the new content fails. writeAll and copyContent serve as
 * writers, both for callers and for the restore.
 */
#include "platform/win32/InPlaceRewrite.h"

#include "platform/win32/BusyRetry.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/UniqueHandle.h"

#include <algorithm>

namespace tolmarin::win32 {

bool writeAll(HANDLE file, std::string_view content) {
    for (std::size_t done = 0; done < content.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
        DWORD written = 0;
        // A write that succeeds with no bytes would never end the loop, so it counts as failure.
        if (!WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

bool copyContent(HANDLE source, HANDLE target) {
    char buffer[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(source, buffer, sizeof buffer, &read, nullptr)) return false;
        if (read == 0) return true;
        if (!writeAll(target, std::string_view(buffer, read))) return false;
    }
}

InPlace rewriteInPlace(const std::string& path, const std::function<bool(HANDLE)>& writeNew) {
    FileHandle file;
    const bool opened = retryWhileBusy([&] {
        // Sharing mode 0 keeps other handles out while the file is half-written; a refusal because
        // another holds it is retried.
        file = FileHandle(CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return static_cast<bool>(file);
    });
    if (!opened) return InPlace::NotOpened;
    std::string old;
    char buffer[64 * 1024];
    for (;;) {
        DWORD read = 0;
        // Nothing is written over a file whose old content is not wholly at hand.
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return InPlace::NotOpened;
        if (read == 0) break;
        old.append(buffer, read);
    }
    // SetFilePointer returns the new position, so 0 means the rewind reached the start.
    const auto rewind = [&] { return SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == 0; };
    const auto finish = [&] { return SetEndOfFile(file.get()) && FlushFileBuffers(file.get()); };
    if (rewind() && writeNew(file.get()) && finish())
        return file.reset() ? InPlace::Rewritten : InPlace::NotWritten;
    // The restore's own failure goes unreported: either way the rewrite has failed.
    if (rewind() && writeAll(file.get(), old)) finish();
    return InPlace::NotWritten;
}

} // namespace tolmarin::win32
