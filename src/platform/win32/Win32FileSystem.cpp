/*
 * Implements the program's FileSystem on Windows by handing each question to a win32 helper.
 * Folder searches started by searchAhead live in ahead_ and are collected by findFilesInEach.
 * Reads go through openForReading and gather its chunks into one string. Replacing writes the
 * content pieces into a temporary file named after machine_, flushes and closes it, and then moves
 * it over the target. When no temporary file can be made, an existing file is rewritten in place.
 * Failures are thrown as Error, with the system's code where there is one.
 */
#include "platform/win32/Win32FileSystem.h"

#include "platform/Error.h"
#include "platform/win32/AnsiPath.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/FileCopy.h"
#include "platform/win32/InPlaceRewrite.h"
#include "platform/win32/MachineIdentity.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/TemporaryFile.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32FileReader.h"

#include <windows.h>

namespace tolmarin::win32 {

Win32FileSystem::Win32FileSystem() : Win32FileSystem(thisMachine()) {}

namespace {

// With the system's reason for the step that failed.
Error cannotCreate(const std::string& path, DWORD error) {
    return systemError(formatMessage("ファイル %s を作成できません", path), error);
}
Error cannotWrite(DWORD error) { return systemError("ストリームへの書き込みエラー", error); }
// A target that is a folder or read-only: our own refusal, with no system reason.
Error notReplaceable(const std::string& path) {
    return Error(formatMessage("ファイル %s を作成できません", path));
}

} // namespace

bool Win32FileSystem::fileExists(const std::string& path) { return isExistingFile(path); }

bool Win32FileSystem::directoryExists(const std::string& path) { return isExistingFolder(path); }

std::vector<std::string> Win32FileSystem::findFiles(const std::string& pattern) {
    return searchFolder(pattern);
}

// The searches go to ahead_, the same object that findFilesInEach takes its results from.
void Win32FileSystem::searchAhead(const std::vector<std::string>& patterns) { ahead_.start(patterns); }

std::vector<std::vector<std::string>>
Win32FileSystem::findFilesInEach(const std::vector<std::string>& patterns) {
    return ahead_.take(patterns);
}

void Win32FileSystem::copyFile(const std::string& source, const std::string& target) {
    // copyReplacing reports by returning a system error code instead of throwing; only
    // ERROR_SUCCESS means the copy is done.
    const DWORD error = copyReplacing(source, target, machine_);
    if (error != ERROR_SUCCESS)
        throw systemError(formatMessage("ファイル %s にコピーできません", target), error);
}

std::unique_ptr<FileReader> Win32FileSystem::openFile(const std::string& path) {
    return openForReading(path);
}

std::optional<std::string> Win32FileSystem::readFile(const std::string& path) {
    std::unique_ptr<FileReader> reader = openFile(path);
    if (!reader) return std::nullopt;
    std::string content;
    // Reserves only below 1 GiB, so a huge reported size makes no single giant reservation. A 10
    // MB file reserves 10 MB, and larger files grow by appending.
    if (reader->size() < (1ull << 30)) content.reserve(static_cast<std::size_t>(reader->size()));
    char buffer[64 * 1024];
    // read returns 0 only at the end of the file, which ends the loop; each pass fills at most the
    // 64 KiB buffer.
    while (const std::size_t read = reader->read(buffer, sizeof buffer))
        content.append(buffer, read);
    return content;
}

void Win32FileSystem::replaceFile(const std::string& path, const std::string& content) {
    // The whole content is passed as a single piece.
    replaceFileWith(path, [&content](const auto& put) { put(content); });
}

void Win32FileSystem::replaceFileWith(const std::string& path, const ContentPieces& pieces) {
    // The pieces go straight to the file; the first that cannot be written ends the writing.
    const auto writeNew = [&pieces](HANDLE file) {
        bool written = true;
        // After the first failed write, written stays false and the && skips writeAll, so the
        // remaining pieces are offered but never written.
        pieces([&](std::string_view piece) { written = written && writeAll(file, piece); });
        return written;
    };
    const DWORD attributes = attributesOf(path);
    // A missing target may be created; an existing one must be replaceable, or it is refused with
    // no system reason.
    if (attributes != INVALID_FILE_ATTRIBUTES && !isReplaceableAttributes(attributes))
        throw notReplaceable(path);
    TemporaryFile temp(path, machine_);
    if (!temp.usable()) {
        // No new file can be made in the folder: an existing file may still be writable.
        if (attributes == INVALID_FILE_ATTRIBUTES) throw cannotCreate(path, GetLastError());
        // NotOpened and NotWritten map to the two messages; any other result counts as success.
        const InPlace result = rewriteInPlace(path, writeNew);
        if (result == InPlace::NotOpened) throw cannotCreate(path, GetLastError());
        if (result == InPlace::NotWritten) throw cannotWrite(GetLastError());
        return;
    }
    {
        // TRUNCATE_EXISTING opens the temporary file that temp already made. Sharing mode 0 keeps
        // others out while it is written.
        FileHandle file(CreateFileW(temp.path(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) throw cannotCreate(path, GetLastError());
        if (!writeNew(file.get())) throw cannotWrite(GetLastError());
        // The new content is on the disk before it takes the old file's place.
        if (!FlushFileBuffers(file.get()) || !file.reset()) throw cannotWrite(GetLastError());
    }
    // attributes is INVALID_FILE_ATTRIBUTES when there was no old file to replace.
    if (!moveIntoPlace(temp, path, attributes)) throw cannotCreate(path, GetLastError());
}

std::optional<std::string> Win32FileSystem::ansiSpellablePath(const std::string& path) {
    // The helper works on wide text; a path with no ANSI spelling gives nullopt.
    const std::optional<std::wstring> spelled = tolmarin::ansiSpellablePath(wide(path));
    if (!spelled) return std::nullopt;
    return narrow(*spelled);
}

std::string Win32FileSystem::longNamePath(const std::string& path) { return tolmarin::longNamePath(path); }

} // namespace tolmarin::win32
