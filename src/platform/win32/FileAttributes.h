#pragma once
// What a path names now, by its attributes: the one place the program asks.
#include "platform/win32/SystemPath.h"

#include <windows.h>

#include <string>

namespace tolmarin::win32 {

inline bool isFolderAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The attributes of what the path names; INVALID_FILE_ATTRIBUTES for nothing (or "").
inline DWORD attributesOf(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(systemPath(path).c_str());
}

// A file (not a folder) exists at the path.
inline bool isExistingFile(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !isFolderAttributes(attributes);
}

inline bool isReadOnlyAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// What an existing target allows: no folder is ever replaced by a file, and a read-only file is left
// alone (an administrator could write through it, a user could not).
inline bool isReplaceableAttributes(DWORD attributes) {
    return !isFolderAttributes(attributes) && !isReadOnlyAttributes(attributes);
}

// A folder exists at the path.
inline bool isExistingFolder(const std::string& path) { return isFolderAttributes(attributesOf(path)); }

} // namespace tolmarin::win32
