#pragma once
// The eleven settings kept in "tolmarin.ini" beside the program file, read into the window's controls
// at start and written back from them at close.
#include <string>

namespace tolmarin {

struct MainView;
class FileSystem;

// The folder of the program file without a trailing backslash (a drive root keeps its backslash).
std::string programFolder(const std::string& exeName);
// The program file's folder (with its backslash) followed by "tolmarin.ini".
std::string settingsFilePath(const std::string& exeName);

// Reads the settings file into the controls. A missing file gives every default; a file that exists
// but cannot be read throws Error before any control is set.
void LoadSettings(MainView& view, FileSystem& files, const std::string& exeName);
// Writes the controls into the settings file, keeping everything else in it. On failure throws Error
// and leaves the previous file as it was.
void SaveSettings(MainView& view, FileSystem& files, const std::string& exeName);

} // namespace tolmarin
