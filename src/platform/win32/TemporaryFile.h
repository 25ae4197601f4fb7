#pragma once
// A new file of our own beside the file it will replace, put in that file's place in one step.
#include <windows.h>

#include <string>

namespace tolmarin::win32 {

// A name no other process can be using at the same time (machine, process id and a counter, created
// only when no file has that name). Removed again unless keep() says it has moved into the given file's
// place. Our own leftovers of earlier runs in that folder go first.
class TemporaryFile {
public:
    // `machine` as thisMachine() gives it.
    TemporaryFile(const std::string& besideFile, const std::string& machine);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    bool usable() const { return !path_.empty(); }
    // As the wide file functions take it.
    const wchar_t* path() const { return path_.c_str(); }
    void keep() { path_.clear(); }

private:
    std::wstring path_;
};

// Puts the finished temporary file in the target's place with one rename, which the file system does
// atomically: a reader, another copy of this program included, sees the old file or the new one and
// never none. The new file takes the old one's attributes (hidden, say), as the caller read them when it
// checked that the target may be replaced.
bool moveIntoPlace(TemporaryFile& temp, const std::string& target, DWORD targetAttributes);

} // namespace tolmarin::win32
