#pragma once
// What a path names now, by its attributes: the one place the program asks.
#include <windows.h>

#include <string>

namespace tolmarin::win32 {

inline bool isFolderAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file (not a folder) exists at the path.
inline bool isExistingFile(const std::string& path) {
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !isFolderAttributes(attributes);
}

// A folder exists at the path.
inline bool isExistingFolder(const std::string& path) {
    return !path.empty() && isFolderAttributes(GetFileAttributesA(path.c_str()));
}

} // namespace tolmarin::win32
