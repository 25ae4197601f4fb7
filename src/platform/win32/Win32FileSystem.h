#pragma once
// The program's files and folders on the real file system, through the system's ANSI functions.
#include "platform/FileSystem.h"

namespace tolmarin {

class Win32FileSystem : public FileSystem {
public:
    bool fileExists(const std::string& path) override;
    bool directoryExists(const std::string& path) override;
    std::vector<std::string> findFiles(const std::string& pattern) override;
    // Copies to a temporary file beside the target, then puts it in the target's place in one step, so
    // that a failed or interrupted copy leaves the old target (or none) and never a partial one. A
    // target the system refuses to replace (read-only, locked) makes the copy fail.
    bool copyFile(const std::string& source, const std::string& target) override;
    // Opened for reading while nobody writes to it: a file open for writing elsewhere cannot be read.
    std::optional<std::string> readFile(const std::string& path) override;
    // The same rules as readFile, but the content is read in pieces as the caller asks for them.
    std::unique_ptr<FileReader> openFile(const std::string& path) override;
    // Writes the content to a temporary file beside the file, flushes it and then puts it in the
    // file's place. Messages: "ファイル %s を作成できません" when the file cannot be created or replaced,
    // "ストリームへの書き込みエラー" when the content cannot be written in full.
    void replaceFile(const std::string& path, const std::string& content) override;
};

} // namespace tolmarin
