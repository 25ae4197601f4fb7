#pragma once
// Files opened for reading front to back.
#include "platform/FileSystem.h"

#include <memory>
#include <string>

namespace tolmarin::win32 {

// Opened for reading while nobody writes to it: a file open for writing elsewhere cannot be read. A
// momentary sharing conflict is tried again for about a second before it is reported. Null when the
// file does not exist (or is a folder); throws Error when it is there and cannot be opened, and the
// reader throws when a read fails.
std::unique_ptr<FileReader> openForReading(const std::string& path);

} // namespace tolmarin::win32
