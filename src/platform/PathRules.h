#pragma once
// The path rules of the picture lists. All work on whole characters of a code page, so the second byte
// of a double-byte character (0x5C in "ソ" and "表" in code page 932) is never taken for a backslash.
#include <string>
#include <string_view>

namespace tolmarin {

class CodePage;

// Where a folder's name ends in a path as the file system reads it: at a backslash, at a slash, which it
// takes between folders as well, and at a drive's colon ("C:name" is name in drive C's current folder).
// For the paths handed to the system as they are: a picture file's extension, the parts of a path spelled
// in the code page.
template <typename Char> inline constexpr Char kFolderEnds[] = {Char('\\'), Char('/'), Char(':'), Char()};

// The design's rules below end a folder at a backslash or a colon only: they split the lists' entries and
// folder texts, which are compared byte for byte as the settings file and the registry hold them, and a
// slash there stays part of the name it is in.
inline constexpr char kPathDelimiters[] = "\\:";

// The text with one backslash ensured at its end; "" gives "\".
std::string AddPathDelimiter(std::string_view text, const CodePage& cp);
// Everything up to and including the last backslash or colon; "" when there is none.
std::string ExtractFilePath(std::string_view path, const CodePage& cp);
// Everything after the last backslash or colon.
std::string ExtractFileName(std::string_view path, const CodePage& cp);
// ExtractFilePath without its trailing backslash, unless that backslash follows a colon or another
// backslash (so "C:\" keeps it).
std::string ExtractFileDir(std::string_view path, const CodePage& cp);
// A bare entry (no folder part) joined to the list's folder text; anything else is a full path already.
std::string ResolveEntryPath(std::string_view entry, std::string_view folderText, const CodePage& cp);

// The same, for the program's own (UTF-8) texts.
std::string AddPathDelimiter(std::string_view text);
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);
std::string ExtractFileDir(std::string_view path);
std::string ResolveEntryPath(std::string_view entry, std::string_view folderText);

} // namespace tolmarin
