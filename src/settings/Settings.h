#pragma once
// The twelve settings kept in "tolmarin.ini" beside the program file, read into the window's controls
// at start and written back from them at close. The file is in the system's ANSI code page, as earlier
// versions and other copies of the program write it, unless a Unicode editor saved it (UTF-8 with or
// without its byte order mark, UTF-16 LE): it is then written back in that encoding. The program's texts
// are Unicode, converted here. The system's code page is a parameter so that files of other systems can
// be read as such a system reads them.
#include "platform/CodePage.h"

#include <optional>
#include <string>
#include <vector>

namespace tolmarin {

struct MainView;
class FileSystem;

// The folder of the program file without a trailing backslash (a drive root keeps its backslash).
std::string programFolder(const std::string& exeName);
// The program file's folder (with its backslash) followed by "tolmarin.ini".
std::string settingsFilePath(const std::string& exeName);

// Reads the settings file into the controls. A missing file gives every default; a file that exists
// but cannot be read throws Error before any control is set.
// A folder whose stored bytes do not decode exactly is shown as well as it can be (U+FFFD for what
// cannot be read).
void LoadSettings(MainView& view, FileSystem& files, const std::string& exeName,
                  const CodePage& systemCodePage = ansiCodePage());
// The picture folders as LoadSettings puts them into their edits, read ahead of the window so that their
// searches can start while it is made; nothing when the settings file cannot be read.
struct PictureFolders {
    std::string desktop, messenger, toolbar;
};
std::optional<PictureFolders> readPictureFolders(FileSystem& files, const std::string& exeName,
                                                 const CodePage& systemCodePage = ansiCodePage());
// Writes the controls into the settings file, keeping everything else in it. A folder the code page
// cannot spell is stored by the short names that reach it; one without them cannot be stored: its key
// keeps what the file held, and the folder is returned (a default folder, which the next start finds
// again, is left out silently). A folder whose stored bytes do not decode exactly keeps them while its
// edit shows what LoadSettings put there. On failure throws Error and leaves the previous file as it was.
std::vector<std::string> SaveSettings(MainView& view, FileSystem& files, const std::string& exeName,
                                      const CodePage& systemCodePage = ansiCodePage());

} // namespace tolmarin
