#include "platform/win32/Win32FileReader.h"

#include "platform/Error.h"
#include "platform/win32/BusyRetry.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/UniqueHandle.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace tolmarin::win32 {

namespace {

// With the system's reason for the last failure: a file locked by another program and a damaged disk
// read differently.
Error cannotOpen(const std::string& path) {
    return systemError(formatMessage("ファイル %s は開けません", path), GetLastError());
}

class Win32FileReader final : public FileReader {
public:
    Win32FileReader(FileHandle file, std::string path, std::uint64_t size)
        : file_(std::move(file)), path_(std::move(path)), size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::size_t read(void* buffer, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
            DWORD read = 0;
            if (!ReadFile(file_.get(), static_cast<char*>(buffer) + done, chunk, &read, nullptr))
                throw cannotOpen(path_);
            if (read == 0) break;
            done += read;
        }
        return done;
    }
    void skip(std::uint64_t count) override {
        // Past the end is no error for the system: a read there gives nothing, as our readers expect.
        LARGE_INTEGER distance{};
        distance.QuadPart = static_cast<LONGLONG>(std::min<std::uint64_t>(count, size_));
        if (!SetFilePointerEx(file_.get(), distance, nullptr, FILE_CURRENT)) throw cannotOpen(path_);
    }

private:
    FileHandle file_;
    std::string path_;
    std::uint64_t size_;
};

} // namespace

std::unique_ptr<FileReader> openForReading(const std::string& path) {
    if (path.empty()) return nullptr;
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Only a file that is there and cannot be looked at is an error; anything else counts as missing.
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
            return nullptr;
    } else if (isFolderAttributes(attributes)) {
        return nullptr;
    }

    // Nobody may be writing to it while we read; a rename that puts a new file in its place may go on
    // (we go on reading the old one).
    FileHandle file;
    const bool opened = retryWhileBusy([&] {
        file = FileHandle(CreateFileW(systemPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        return static_cast<bool>(file);
    });
    if (!opened) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return nullptr;
        throw cannotOpen(path);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) throw cannotOpen(path);
    return std::make_unique<Win32FileReader>(std::move(file), path,
                                             static_cast<std::uint64_t>(size.QuadPart));
}

} // namespace tolmarin::win32
