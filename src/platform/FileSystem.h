#pragma once
// Files and folders as the program uses them. Paths are ANSI text.
#include <optional>
#include <string>
#include <vector>

namespace tolmarin {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // True for an existing file; a folder of that name is no file.
    virtual bool fileExists(const std::string& path) = 0;
    // True when the path has attributes and they include the directory bit; "" is no directory.
    virtual bool directoryExists(const std::string& path) = 0;
    // Long names of the entries matching the pattern (e.g. "C:\\pics\\*.bmp"), in the order the system
    // returns them: hidden, system and read-only files included, directories (and "." "..") never.
    virtual std::vector<std::string> findFiles(const std::string& pattern) = 0;
    // Copies source over target, replacing an existing target. A failed copy never leaves a partly
    // written target. False on failure.
    virtual bool copyFile(const std::string& source, const std::string& target) = 0;

    // Whole content of a file; nullopt when it does not exist (or is a folder). Throws Error when it
    // exists but cannot be read.
    virtual std::optional<std::string> readFile(const std::string& path) = 0;
    // Replaces the file's content; on any failure the previous file stays as it was. Throws Error with
    // the message of the failing step.
    virtual void replaceFile(const std::string& path, const std::string& content) = 0;
};

} // namespace tolmarin
