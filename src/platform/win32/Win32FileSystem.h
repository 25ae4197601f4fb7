#pragma once
// The program's files and folders on the real file system, through the system's wide functions: every
// name as it is, paths of MAX_PATH characters and more included.
#include "platform/FileSystem.h"

#include <future>
#include <string>
#include <vector>

namespace tolmarin::win32 {

class Win32FileSystem : public FileSystem {
public:
    bool fileExists(const std::string& path) override;
    bool directoryExists(const std::string& path) override;
    std::vector<std::string> findFiles(const std::string& pattern) override;
    // The first pattern is searched on the caller's thread, the others meanwhile on one thread of their
    // own: a search waits mostly on the system, which reads every entry's details, so on a machine with
    // a second core two long folders take about the time of one (Wine makes one search at a time).
    std::vector<std::vector<std::string>> findFilesInEach(const std::vector<std::string>& patterns) override;
    // On a thread it lets go, so that a search nobody takes never holds up the program's end.
    void searchAhead(const std::vector<std::string>& patterns) override;
    // Copies to a temporary file beside the target, then renames it into the target's place in one step,
    // so that a failed or interrupted copy leaves the old target (or none) and never a partial one. A
    // read-only target or a folder is never replaced. In a folder where no new file can be made, an
    // existing target is rewritten in place, and its old content written back when the copy fails.
    // Temporary files of ours that an ended copy of the program left in the folder are removed first.
    bool copyFile(const std::string& source, const std::string& target) override;
    // Opened for reading while nobody writes to it: a file open for writing elsewhere cannot be read. A
    // momentary sharing conflict is tried again for about a second before it is reported.
    std::optional<std::string> readFile(const std::string& path) override;
    // The same rules as readFile, but the content is read in pieces as the caller asks for them.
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
    std::vector<std::string> aheadPatterns_;
    std::future<std::vector<std::vector<std::string>>> ahead_;
};

} // namespace tolmarin::win32
