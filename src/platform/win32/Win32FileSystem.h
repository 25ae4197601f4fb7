#pragma once
// The program's files and folders on the real file system, through the system's wide functions: every
// name as it is, paths of MAX_PATH characters and more included.
#include "platform/FileSystem.h"
#include "platform/win32/FolderSearch.h"

#include <string>
#include <utility>
#include <vector>

namespace tolmarin::win32 {

class Win32FileSystem : public FileSystem {
public:
    // This machine's, as every copy of the program on it names its temporary files (thisMachine()).
    Win32FileSystem();
    // As another machine would name them: for tests of a folder that two machines share.
    explicit Win32FileSystem(std::string machine) : machine_(std::move(machine)) {}

    bool fileExists(const std::string& path) override;
    bool directoryExists(const std::string& path) override;
    std::vector<std::string> findFiles(const std::string& pattern) override;
    // The first pattern on the caller's thread, the others meanwhile (searchEach).
    std::vector<std::vector<std::string>> findFilesInEach(const std::vector<std::string>& patterns) override;
    // On a thread it lets go (SearchAhead).
    void searchAhead(const std::vector<std::string>& patterns) override;
    // Through a temporary file renamed into the target's place (copyReplacing).
    void copyFile(const std::string& source, const std::string& target) override;
    // Read while nobody writes to it (openForReading).
    std::optional<std::string> readFile(const std::string& path) override;
    std::unique_ptr<FileReader> openFile(const std::string& path) override;
    // Writes the content to a temporary file beside the file, flushes it and then renames it into the
    // file's place, so a reader sees the old file or the new one, never none. In a folder where no new
    // file can be made, an existing writable file is rewritten in place (its old content written back
    // when the new one fails). Leftover temporary files are removed as by copyFile. Messages:
    // "ファイル %s を作成できません" when the file cannot be created or replaced,
    // "ストリームへの書き込みエラー" when the content cannot be written in full.
    void replaceFile(const std::string& path, const std::string& content) override;
    void replaceFileWith(const std::string& path, const ContentPieces& pieces) override;
    std::optional<std::string> ansiSpellablePath(const std::string& path) override;
    std::string longNamePath(const std::string& path) override;

private:
    std::string machine_;
    SearchAhead ahead_;
};

} // namespace tolmarin::win32
