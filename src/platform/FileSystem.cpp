/*
 * Default behaviours of the file system and its readers: a memory reader serves bytes from a
 * string it owns, openFile and replaceFileWith go through whole-content readFile and replaceFile,
 * and searches run one pattern after another.
 */
#include "platform/FileSystem.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

namespace tolmarin {

std::size_t MemoryFileReader::read(void* buffer, std::size_t count) {
    // position_ never passes content_.size(), so the subtraction cannot wrap; a count past the end
    // is cut to what is left.
    const std::size_t n = std::min(count, content_.size() - position_);
    if (n == 0) return 0; // a caller may pass no buffer for no bytes
    std::memcpy(buffer, content_.data() + position_, n);
    position_ += n;
    return n;
}

void FileReader::skip(std::uint64_t count) {
    char buffer[4096];
    while (count > 0) {
        const std::size_t read =
            this->read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof buffer)));
        // A read of 0 means the end of the file, so skipping stops there instead of looping
        // forever.
        if (read == 0) return;
        count -= read;
    }
}

void MemoryFileReader::skip(std::uint64_t count) {
    position_ += static_cast<std::size_t>(std::min<std::uint64_t>(count, content_.size() - position_));
}

std::unique_ptr<FileReader> FileSystem::openFile(const std::string& path) {
    std::optional<std::string> content = readFile(path);
    if (!content) return nullptr;
    return std::make_unique<MemoryFileReader>(std::move(*content));
}

void FileSystem::replaceFileWith(const std::string& path, const ContentPieces& pieces) {
    std::string content;
    pieces([&content](std::string_view piece) { content += piece; });
    replaceFile(path, content);
}

std::vector<std::vector<std::string>> FileSystem::findFilesInEach(const std::vector<std::string>& patterns) {
    std::vector<std::vector<std::string>> found;
    found.reserve(patterns.size());
    for (const std::string& pattern : patterns)
        found.push_back(findFiles(pattern));
    return found;
}

std::optional<std::string> FileSystem::ansiSpellablePath(const std::string& path) {
    // Without short names, a path with any character the ANSI code page cannot spell has no form
    // it can use.
    if (!ansiCodePage().fromUtf8(path)) return std::nullopt;
    return path;
}

} // namespace tolmarin
