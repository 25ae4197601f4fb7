#pragma once
// Writing through a file's own handle, for a folder where no new file can be made.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace tolmarin::win32 {

// All of the content, in pieces the system takes; false when a write fails or takes nothing.
bool writeAll(HANDLE file, std::string_view content);

// Everything from the source's current place to its end, a piece at a time.
bool copyContent(HANDLE source, HANDLE target);

enum class InPlace { Rewritten, NotOpened, NotWritten };

// Rewrites an existing file through its own handle. Not one step like the rename: the old content is
// read first and kept at hand, and written back when the new one cannot be written in full. The new
// content goes over the old from the start and the file is cut to its new length only at the end, so
// the old content's space stays the file's throughout: a full disk that refuses the rest of a longer new
// content still takes the old one back.
InPlace rewriteInPlace(const std::string& path, const std::function<bool(HANDLE)>& writeNew);

} // namespace tolmarin::win32
