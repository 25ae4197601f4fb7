#pragma once
// Files and folders as the program uses them. Paths are UTF-8 text, every name as it is.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmarin {

// A file opened for reading front to back, a piece at a time.
class FileReader {
public:
    virtual ~FileReader() = default;
    // The file's size in bytes when it was opened.
    virtual std::uint64_t size() const = 0;
    // Fills up to `count` bytes from where the last read stopped; fewer only at the end of the file, 0
    // there. Throws Error when the file cannot be read.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    // Moves on by `count` bytes without handing them over, at most to the end of the file. Throws Error
    // when the file cannot be read. The default reads them and lets them go.
    virtual void skip(std::uint64_t count);
};

// A reader over content already in memory.
class MemoryFileReader : public FileReader {
public:
    explicit MemoryFileReader(std::string content) : content_(std::move(content)) {}
    std::uint64_t size() const override { return content_.size(); }
    std::size_t read(void* buffer, std::size_t count) override;
    void skip(std::uint64_t count) override;

private:
    std::string content_;
    std::size_t position_ = 0;
};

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
    // findFiles of each pattern, in the patterns' order. A file system may search them at once; the
    // default searches one after another.
    virtual std::vector<std::vector<std::string>> findFilesInEach(const std::vector<std::string>& patterns);
    // Starts these searches now, while the caller does other work: the next findFilesInEach takes what
    // they found when it asks for the same patterns, else searches afresh; either way they are used at
    // most once. The default does nothing.
    virtual void searchAhead(const std::vector<std::string>& patterns) {}
    // Copies source over target, replacing an existing target. A failed copy never leaves a partly
    // written target; it throws Error "ファイル %s にコピーできません" (the target) with the system's
    // reason.
    virtual void copyFile(const std::string& source, const std::string& target) = 0;

    // Whole content of a file; nullopt when it does not exist (or is a folder). Throws Error when it
    // exists but cannot be read.
    virtual std::optional<std::string> readFile(const std::string& path) = 0;
    // The file opened for reading in pieces; null when it does not exist (or is a folder). Throws Error
    // when it exists but cannot be opened. The default reads the whole file through readFile.
    virtual std::unique_ptr<FileReader> openFile(const std::string& path);
    // Replaces the file's content; on any failure the previous file stays as it was. Throws Error with
    // the message of the failing step.
    virtual void replaceFile(const std::string& path, const std::string& content) = 0;
    // The content of a file made a piece at a time: hands each piece, in order, to `put`.
    using ContentPieces = std::function<void(const std::function<void(std::string_view piece)>& put)>;
    // As replaceFile, for content that need not be held whole in memory (a large picture written row by
    // row). The default gathers the pieces and calls replaceFile.
    virtual void replaceFileWith(const std::string& path, const ContentPieces& pieces);

    // For a file kept in the system's ANSI code page: the path with each part the code page cannot spell
    // replaced by its short name, which reaches the same file or folder; nothing when such a part has no
    // short name. The path as it is when the code page spells it. The default knows no short names.
    virtual std::optional<std::string> ansiSpellablePath(const std::string& path);
    // The path with each part that is a short name spelled by its long name, as the user knows it; the
    // path as it is when it names nothing. The default knows no short names.
    virtual std::string longNamePath(const std::string& path) { return path; }
};

} // namespace tolmarin
