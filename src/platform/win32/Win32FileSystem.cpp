#include "platform/win32/Win32FileSystem.h"

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/PathRules.h"
#include "platform/win32/AnsiPath.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace tolmarin::win32 {

namespace {

// Another program may hold a file for a moment: a virus scanner, a backup tool, or another copy of
// this program putting its new settings in place. Such a refusal is tried again for about a second.
bool busy(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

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

// Our temporary files: "~tlm<process id>-<number>.tmp" in the folder of the file they stand in for.
constexpr std::string_view kTemporaryPrefix = "~tlm", kTemporaryExtension = ".tmp";

// The process id in the name of one of our temporary files; nothing for any other name.
std::optional<DWORD> temporaryFileOwner(std::string_view name) {
    const auto digits = [&name]() {
        std::size_t n = 0;
        while (n < name.size() && name[n] >= '0' && name[n] <= '9')
            ++n;
        const std::string_view run = name.substr(0, n);
        name.remove_prefix(n);
        return run;
    };
    if (!name.starts_with(kTemporaryPrefix)) return std::nullopt;
    name.remove_prefix(kTemporaryPrefix.size());
    const std::string_view process = digits();
    if (process.empty() || process.size() > 10 || !name.starts_with('-')) return std::nullopt;
    name.remove_prefix(1);
    if (digits().empty() || name != kTemporaryExtension) return std::nullopt;
    const unsigned long long id = std::stoull(std::string(process));
    if (id > MAXDWORD) return std::nullopt;
    return static_cast<DWORD>(id);
}

// True while a process of that id runs; one that runs under another user and may not be opened counts.
bool processRuns(DWORD id) {
    const ProcessHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// Temporary files that a copy of this program left when it was ended in the middle of a save or a copy
// (killed, or the machine went down): each a whole copy of what was being written, which nothing else
// would remove. One goes when no process of its id runs any more, or when its id is ours (this process
// holds no temporary file while it looks, so an earlier process had the id). A file whose process runs
// stays, whatever its times say: a copy takes the source's times, so they tell nothing of when the copy
// began. (An id that went to another program since stays until that program ends.)
void removeStaleTemporaryFiles(const std::string& folder) {
    WIN32_FIND_DATAW entry{};
    const std::string pattern =
        folder + std::string(kTemporaryPrefix) + "*" + std::string(kTemporaryExtension);
    const FindHandle find(FindFirstFileW(systemPath(pattern).c_str(), &entry));
    if (!find) return;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::string name = narrow(entry.cFileName);
        const std::optional<DWORD> owner = temporaryFileOwner(name);
        if (!owner) continue;
        if (*owner != GetCurrentProcessId() && processRuns(*owner)) continue;
        const std::wstring path = systemPath(folder + name);
        // A copy of a read-only picture is read-only until it is finished.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
            SetFileAttributesW(path.c_str(), entry.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find.get(), &entry));
}

// A new file of our own beside a given file, with a name no other process can be using at the same time
// (process id and a counter, created only when no file has that name). Removed again unless keep() says
// it has moved into the given file's place. Our own leftovers of earlier runs in that folder go first.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& besideFile) {
        static unsigned counter = 0;
        const std::string folder = ExtractFilePath(besideFile);
        removeStaleTemporaryFiles(folder);
        for (int tries = 0; tries < 100; ++tries) {
            const std::string name = folder + std::string(kTemporaryPrefix) +
                                     std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) +
                                     std::string(kTemporaryExtension);
            std::wstring path = systemPath(name);
            FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file) {
                path_ = std::move(path);
                return;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return;
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (path_.empty()) return;
        // A copy of a read-only file is read-only as well and would refuse to go.
        SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path_.c_str());
    }

    bool usable() const { return !path_.empty(); }
    // As the wide file functions take it.
    const wchar_t* path() const { return path_.c_str(); }
    void keep() { path_.clear(); }

private:
    std::wstring path_;
};

bool isFolder(DWORD attributes) { return isFolderAttributes(attributes); }

bool isReadOnly(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// What an existing target allows: no folder is ever replaced by a file, and a read-only file is left
// alone (an administrator could write through it, a user could not).
bool replaceable(DWORD attributes) { return !isFolder(attributes) && !isReadOnly(attributes); }

// Puts the finished temporary file in the target's place with one rename, which the file system does
// atomically: a reader, another copy of this program included, sees the old file or the new one and
// never none. The new file takes the old one's attributes (hidden, say), as the caller read them when it
// checked that the target may be replaced.
bool moveIntoPlace(TemporaryFile& temp, const std::string& target, DWORD targetAttributes) {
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
    if (moved) temp.keep();
    return moved;
}

Error cannotOpen(const std::string& path) { return Error(formatMessage("ファイル %s は開けません", path)); }
Error cannotCreate(const std::string& path) {
    return Error(formatMessage("ファイル %s を作成できません", path));
}
Error cannotWrite() { return Error("ストリームへの書き込みエラー"); }

} // namespace

bool Win32FileSystem::fileExists(const std::string& path) { return isExistingFile(path); }

bool Win32FileSystem::directoryExists(const std::string& path) { return isExistingFolder(path); }

namespace {

using Found = std::vector<std::vector<std::string>>;

std::vector<std::string> searchFolder(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    FindHandle find(FindFirstFileW(systemPath(pattern).c_str(), &entry));
    if (!find) return names;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        names.push_back(narrow(entry.cFileName));
    } while (FindNextFileW(find.get(), &entry));
    return names;
}

// The first pattern on the caller's thread, the others meanwhile on one of their own. Touches nothing but
// the file system, so that it may outlive the file system object on a search made ahead.
Found searchEach(const std::vector<std::string>& patterns) {
    Found found(patterns.size());
    if (patterns.empty()) return found;
    std::future<void> others;
    if (patterns.size() > 1) {
        try {
            others = std::async(std::launch::async, [&] {
                for (std::size_t i = 1; i < patterns.size(); ++i)
                    found[i] = searchFolder(patterns[i]);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the others after the first, on this one.
        }
    }
    found[0] = searchFolder(patterns[0]);
    if (others.valid()) {
        others.get();
    } else {
        for (std::size_t i = 1; i < patterns.size(); ++i)
            found[i] = searchFolder(patterns[i]);
    }
    return found;
}

} // namespace

std::vector<std::string> Win32FileSystem::findFiles(const std::string& pattern) {
    return searchFolder(pattern);
}

void Win32FileSystem::searchAhead(const std::vector<std::string>& patterns) {
    // The thread is let go: a search nobody takes (a folder on a share that does not answer, say) ends by
    // itself, and never holds up the program's end.
    auto promise = std::make_shared<std::promise<Found>>();
    std::future<Found> found = promise->get_future();
    try {
        std::thread([promise, patterns] {
            try {
                promise->set_value(searchEach(patterns));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        }).detach();
    } catch (const std::system_error&) {
        return; // no thread to be had: the searches are made when they are asked for
    }
    ahead_ = std::move(found);
    aheadPatterns_ = patterns;
}

std::vector<std::vector<std::string>>
Win32FileSystem::findFilesInEach(const std::vector<std::string>& patterns) {
    if (ahead_.valid()) {
        std::future<Found> ahead = std::move(ahead_);
        if (patterns == aheadPatterns_) return ahead.get();
    }
    return searchEach(patterns);
}

namespace {

bool writeAll(HANDLE file, std::string_view content) {
    for (std::size_t done = 0; done < content.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Everything from the source's current place to its end, a piece at a time.
bool copyContent(HANDLE source, HANDLE target) {
    char buffer[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(source, buffer, sizeof buffer, &read, nullptr)) return false;
        if (read == 0) return true;
        if (!writeAll(target, std::string_view(buffer, read))) return false;
    }
}

enum class InPlace { Rewritten, NotOpened, NotWritten };

// Rewrites an existing file through its own handle, for a folder where no new file can be made. Not one
// step like the rename: the old content is read first and kept at hand, and written back when the new one
// cannot be written in full. The new content goes over the old from the start and the file is cut to its
// new length only at the end, so the old content's space stays the file's throughout: a full disk that
// refuses the rest of a longer new content still takes the old one back.
InPlace rewriteInPlace(const std::string& path, const std::function<bool(HANDLE)>& writeNew) {
    FileHandle file;
    const bool opened = retryWhileBusy([&] {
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
    const auto rewind = [&] { return SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == 0; };
    const auto finish = [&] { return SetEndOfFile(file.get()) && FlushFileBuffers(file.get()); };
    if (rewind() && writeNew(file.get()) && finish())
        return file.reset() ? InPlace::Rewritten : InPlace::NotWritten;
    if (rewind() && writeAll(file.get(), old)) finish();
    return InPlace::NotWritten;
}

} // namespace

bool Win32FileSystem::copyFile(const std::string& source, const std::string& target) {
    const DWORD attributes = attributesOf(target);
    if (attributes != INVALID_FILE_ATTRIBUTES && !replaceable(attributes)) return false;
    TemporaryFile temp(target);
    if (!temp.usable()) {
        // A folder that lets its files be rewritten but no new one be made (a locked-down installation
        // folder, or a disk without a free entry): the copy writes the target itself, and puts the old
        // picture back when it cannot finish (a full disk).
        if (attributes == INVALID_FILE_ATTRIBUTES) return false;
        FileHandle from;
        const bool opened = retryWhileBusy([&] {
            from = FileHandle(CreateFileW(systemPath(source).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
            return static_cast<bool>(from);
        });
        return opened && rewriteInPlace(target, [&](HANDLE to) { return copyContent(from.get(), to); }) ==
                             InPlace::Rewritten;
    }
    if (!CopyFileW(systemPath(source).c_str(), temp.path(), FALSE)) return false;
    // The copy takes the source's attributes; a read-only one would refuse the next copy.
    const DWORD copied = GetFileAttributesW(temp.path());
    if (isReadOnly(copied)) {
        const DWORD cleared = copied & ~DWORD(FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(temp.path(), cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL);
    }
    return moveIntoPlace(temp, target, attributes);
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
    if (path.empty()) return nullptr;
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Only a file that is there and cannot be looked at is an error; anything else counts as missing.
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
            return nullptr;
    } else if (isFolder(attributes)) {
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
    replaceFileWith(path, [&content](const auto& put) { put(content); });
}

void Win32FileSystem::replaceFileWith(const std::string& path, const ContentPieces& pieces) {
    // The pieces go straight to the file; the first that cannot be written ends the writing.
    const auto writeNew = [&pieces](HANDLE file) {
        bool written = true;
        pieces([&](std::string_view piece) { written = written && writeAll(file, piece); });
        return written;
    };
    const DWORD attributes = attributesOf(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !replaceable(attributes)) throw cannotCreate(path);
    TemporaryFile temp(path);
    if (!temp.usable()) {
        // No new file can be made in the folder: an existing file may still be writable.
        if (attributes == INVALID_FILE_ATTRIBUTES) throw cannotCreate(path);
        const InPlace result = rewriteInPlace(path, writeNew);
        if (result == InPlace::NotOpened) throw cannotCreate(path);
        if (result == InPlace::NotWritten) throw cannotWrite();
        return;
    }
    {
        FileHandle file(CreateFileW(temp.path(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) throw cannotCreate(path);
        if (!writeNew(file.get())) throw cannotWrite();
        // The new content is on the disk before it takes the old file's place.
        if (!FlushFileBuffers(file.get()) || !file.reset()) throw cannotWrite();
    }
    if (!moveIntoPlace(temp, path, attributes)) throw cannotCreate(path);
}

std::optional<std::string> Win32FileSystem::ansiSpellablePath(const std::string& path) {
    const std::optional<std::wstring> spelled = tolmarin::ansiSpellablePath(wide(path));
    if (!spelled) return std::nullopt;
    return narrow(*spelled);
}

std::string Win32FileSystem::longNamePath(const std::string& path) { return tolmarin::longNamePath(path); }

} // namespace tolmarin::win32
