#include "platform/win32/Win32FileSystem.h"

#include "pictures/PathRules.h"
#include "platform/CodePage.h"
#include "platform/Error.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace tolmarin {

namespace {

// Owns one handle of a kind described by Traits (its type, its invalid value and how it is closed).
template <typename Traits> class UniqueHandle {
public:
    using Type = typename Traits::Type;
    explicit UniqueHandle(Type handle = Traits::invalid()) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Traits::invalid())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, Traits::invalid());
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Type get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::invalid(); }
    // Closes the handle now; false when closing failed.
    bool reset() {
        if (!*this) return true;
        return Traits::close(std::exchange(handle_, Traits::invalid()));
    }

private:
    Type handle_;
};

struct FileHandleTraits {
    using Type = HANDLE;
    static Type invalid() { return INVALID_HANDLE_VALUE; }
    static bool close(Type handle) { return CloseHandle(handle) != 0; }
};

struct FindHandleTraits {
    using Type = HANDLE;
    static Type invalid() { return INVALID_HANDLE_VALUE; }
    static bool close(Type handle) { return FindClose(handle) != 0; }
};

using FileHandle = UniqueHandle<FileHandleTraits>;
using FindHandle = UniqueHandle<FindHandleTraits>;

// A file name of our own in the folder of a given file: a new, empty file, or only its name (free when
// made). Whatever then stands under that name is removed again, unless keep() says it has moved into
// the given file's place.
class TemporaryFile {
public:
    enum Kind { EmptyFile, NameOnly };
    TemporaryFile(const std::string& besideFile, Kind kind) {
        const std::string folder = ExtractFilePath(besideFile);
        char name[MAX_PATH + 1] = {};
        if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "tlm", 0, name) == 0) return;
        path_ = name;
        usable_ = kind == EmptyFile || DeleteFileA(name);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (path_.empty()) return;
        // A copy of a read-only file is read-only as well and would refuse to go.
        SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path_.c_str());
    }

    bool usable() const { return usable_; }
    const char* path() const { return path_.c_str(); }
    void keep() { path_.clear(); }

private:
    std::string path_;
    bool usable_ = false;
};

DWORD attributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

bool isFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Puts the finished temporary file in the target's place: a rename when there is no target, else the
// system's replace step, which keeps the target's identity and refuses a read-only or locked target.
// The old file is set aside under a name of our own while this happens, so that it can be put back
// when the new one does not take its place; the replace step of some systems would lose it otherwise.
bool moveIntoPlace(TemporaryFile& temp, const std::string& target) {
    const DWORD attributes = attributesOf(target);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!MoveFileExA(temp.path(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
        temp.keep();
        return true;
    }
    // A folder is never replaced by a file (some systems would move it aside and do it).
    if (isFolder(attributes)) return false;

    TemporaryFile old(target, TemporaryFile::NameOnly);
    if (!old.usable()) return false;
    if (ReplaceFileA(target.c_str(), temp.path(), old.path(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
        temp.keep();
        return true; // the old file goes with `old`
    }
    if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
        attributesOf(target) == INVALID_FILE_ATTRIBUTES && !MoveFileExA(old.path(), target.c_str(), 0))
        old.keep(); // could not be put back: better a stray copy of the old file than none
    return false;
}

Error cannotOpen(const std::string& path) {
    return Error(formatMessage(ansi("ファイル %s は開けません"), path));
}
Error cannotCreate(const std::string& path) {
    return Error(formatMessage(ansi("ファイル %s を作成できません"), path));
}
Error cannotWrite() { return Error(ansi("ストリームへの書き込みエラー")); }

} // namespace

bool Win32FileSystem::fileExists(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !isFolder(attributes);
}

bool Win32FileSystem::directoryExists(const std::string& path) {
    return !path.empty() && isFolder(attributesOf(path));
}

std::vector<std::string> Win32FileSystem::findFiles(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    FindHandle find(FindFirstFileA(pattern.c_str(), &entry));
    if (!find) return names;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(entry.cFileName);
    } while (FindNextFileA(find.get(), &entry));
    return names;
}

bool Win32FileSystem::copyFile(const std::string& source, const std::string& target) {
    TemporaryFile temp(target, TemporaryFile::EmptyFile);
    if (!temp.usable() || !CopyFileA(source.c_str(), temp.path(), FALSE)) return false;
    // The copy takes the source's attributes; a read-only one could not be moved into an existing target's
    // place, and a new target would refuse the next copy.
    const DWORD attributes = attributesOf(temp.path());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        const DWORD cleared = attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
        SetFileAttributesA(temp.path(), cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL);
    }
    return moveIntoPlace(temp, target);
}

namespace {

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

private:
    FileHandle file_;
    std::string path_;
    std::uint64_t size_;
};

} // namespace

std::unique_ptr<FileReader> Win32FileSystem::openFile(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Only a file that is there and cannot be looked at is an error; anything else counts as missing.
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
            return nullptr;
    } else if (isFolder(attributes)) {
        return nullptr;
    }

    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return nullptr;
        throw cannotOpen(path);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) throw cannotOpen(path);
    return std::make_unique<Win32FileReader>(std::move(file), path,
                                             static_cast<std::uint64_t>(size.QuadPart));
}

std::optional<std::string> Win32FileSystem::readFile(const std::string& path) {
    std::unique_ptr<FileReader> reader = openFile(path);
    if (!reader) return std::nullopt;
    std::string content;
    if (reader->size() < (1ull << 30)) content.reserve(static_cast<std::size_t>(reader->size()));
    char buffer[64 * 1024];
    while (const std::size_t read = reader->read(buffer, sizeof buffer))
        content.append(buffer, read);
    return content;
}

void Win32FileSystem::replaceFile(const std::string& path, const std::string& content) {
    TemporaryFile temp(path, TemporaryFile::EmptyFile);
    if (!temp.usable()) throw cannotCreate(path);
    {
        FileHandle file(CreateFileA(temp.path(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) throw cannotCreate(path);
        for (std::size_t done = 0; done < content.size();) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
            DWORD written = 0;
            if (!WriteFile(file.get(), content.data() + done, chunk, &written, nullptr) || written == 0)
                throw cannotWrite();
            done += written;
        }
        // The new content is on the disk before it takes the old file's place.
        if (!FlushFileBuffers(file.get()) || !file.reset()) throw cannotWrite();
    }
    if (!moveIntoPlace(temp, path)) throw cannotCreate(path);
}

} // namespace tolmarin
