#include "settings/Settings.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "settings/IniFile.h"
#include "view/MainView.h"

#include <exception>
#include <utility>

namespace tolmarin {

namespace {

constexpr const char* kMainWindow = "MainWindow";
constexpr const char* kPath = "Path";
constexpr const char* kOption = "Option";
constexpr const char* kChangePermission = "ChangePermission";

// The file as it stands now; a missing file is an empty image.
IniFile open(FileSystem& files, const std::string& path) {
    return IniFile(files.readFile(path).value_or(""));
}

// A folder as the file holds it, in Unicode. A part the code page could not spell was stored by its short
// name (which holds a "~"): the user sees the long name they know.
std::string readFolder(const IniFile& ini, FileSystem& files, std::string_view key, const std::string& def) {
    const std::optional<std::string> stored = ini.value(kPath, key);
    if (!stored) return def;
    const std::string text = fromAnsi(*stored);
    return text.find('~') == std::string::npos ? text : files.longNamePath(text);
}

// Stores a folder so that it reaches the same folder when read back: as it is where the code page spells
// it, else by short names. Never a "?" nor a look-alike ("cafe" for "café"), which would name another
// folder. False when there is no such spelling; the file then keeps what it held.
bool writeFolder(IniFile& ini, FileSystem& files, std::string_view key, const std::string& text) {
    std::optional<std::string> stored = toAnsi(text);
    if (!stored)
        if (const std::optional<std::string> spellable = files.ansiSpellablePath(text))
            stored = toAnsi(*spellable);
    if (!stored) return false;
    ini.WriteString(kPath, key, *stored);
    return true;
}

PictureFolders pictureFolders(const IniFile& ini, FileSystem& files, const std::string& exeName) {
    const std::string folder = programFolder(exeName);
    return {readFolder(ini, files, "DesktopFileDir", folder),
            readFolder(ini, files, "MessengerFileDir", folder),
            readFolder(ini, files, "IEToolbarFileDir", folder)};
}

} // namespace

std::string programFolder(const std::string& exeName) { return ExtractFileDir(exeName); }

std::string settingsFilePath(const std::string& exeName) { return ExtractFilePath(exeName) + "tolmarin.ini"; }

void LoadSettings(MainView& view, FileSystem& files, const std::string& exeName) {
    const IniFile ini = open(files, settingsFilePath(exeName));
    // Each value goes into its control as soon as it is read; a missing position leaves the window where
    // the system placed it.
    view.window.setLeft(ini.ReadInteger(kMainWindow, "Left", view.window.left()));
    view.window.setTop(ini.ReadInteger(kMainWindow, "Top", view.window.top()));
    view.pageMain.setItemIndex(ini.ReadInteger(kMainWindow, "Tab", 0));

    view.edtMsgrPath.setText(readFolder(ini, files, "MessengerPath", ""));
    PictureFolders folders = pictureFolders(ini, files, exeName);
    view.edtDesktopFileDir.setText(std::move(folders.desktop));
    view.edtMsgrFileDir.setText(std::move(folders.messenger));
    view.edtIEToolbarFileDir.setText(std::move(folders.toolbar));

    view.chkSaveWallpaper.setChecked(ini.ReadBool(kOption, "SaveWallpaper", true));
    view.chkPermitChangeDesk.setChecked(ini.ReadBool(kChangePermission, "Desktop", false));
    view.chkPermitChangeMsgr.setChecked(ini.ReadBool(kChangePermission, "Messenger", false));
    view.chkPermitChangeIETbar.setChecked(ini.ReadBool(kChangePermission, "IEToolbar", false));
    // Edited in the file only; the save keeps it as the file holds it.
    view.samePictureOnAllMonitors = ini.ReadBool(kOption, "SamePictureOnAllMonitors", false);
}

std::optional<PictureFolders> readPictureFolders(FileSystem& files, const std::string& exeName) {
    try {
        return pictureFolders(open(files, settingsFilePath(exeName)), files, exeName);
    } catch (const std::exception&) {
        return std::nullopt; // LoadSettings, reading it again, reports why
    }
}

std::vector<std::string> SaveSettings(MainView& view, FileSystem& files, const std::string& exeName) {
    // Read the file afresh, so that whatever else it holds survives, changes by others included.
    const std::string path = settingsFilePath(exeName);
    IniFile ini = open(files, path);

    ini.WriteInteger(kMainWindow, "Left", view.window.left());
    ini.WriteInteger(kMainWindow, "Top", view.window.top());
    ini.WriteInteger(kMainWindow, "Tab", view.pageMain.itemIndex());

    std::vector<std::string> unstored;
    const std::string folder = programFolder(exeName);
    const struct {
        const char* key;
        std::string text;
        std::string def;
    } folders[] = {
        {"MessengerPath", view.edtMsgrPath.text(), ""},
        {"DesktopFileDir", view.edtDesktopFileDir.text(), folder},
        {"MessengerFileDir", view.edtMsgrFileDir.text(), folder},
        {"IEToolbarFileDir", view.edtIEToolbarFileDir.text(), folder},
    };
    for (const auto& f : folders) {
        if (writeFolder(ini, files, f.key, f.text)) continue;
        // The default comes back by itself at the next start, where the file holds no other folder.
        const bool comesBack = f.text == f.def && !ini.value(kPath, f.key);
        if (!comesBack) unstored.push_back(f.text);
    }

    ini.WriteBool(kOption, "SaveWallpaper", view.chkSaveWallpaper.checked());
    ini.WriteBool(kChangePermission, "Desktop", view.chkPermitChangeDesk.checked());
    ini.WriteBool(kChangePermission, "Messenger", view.chkPermitChangeMsgr.checked());
    ini.WriteBool(kChangePermission, "IEToolbar", view.chkPermitChangeIETbar.checked());

    files.replaceFile(path, ini.text());
    return unstored;
}

} // namespace tolmarin
