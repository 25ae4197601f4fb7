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

// The file as it stands now, in the encoding it was saved in; a missing file is an empty image, which is
// written in the system's code page.
IniFile open(FileSystem& files, const std::string& path, const CodePage& systemCodePage) {
    return IniFile::fromFile(files.readFile(path).value_or(""), systemCodePage);
}

// A stored folder as the user sees it, in Unicode. A part the code page could not spell was stored by its
// short name (which holds a "~"): the user sees the long name they know. Bytes that are no text of the
// file's code page (a file from a system of another code page) are shown as well as they can be, with
// U+FFFD for what cannot be read.
std::string shownFolder(const IniFile& ini, FileSystem& files, const std::string& stored) {
    const std::string text = ini.codePage().toUtf8(stored);
    return text.find('~') == std::string::npos ? text : files.longNamePath(text);
}

std::string readFolder(const IniFile& ini, FileSystem& files, std::string_view key, const std::string& def) {
    const std::optional<std::string> stored = ini.value(kPath, key);
    return stored ? shownFolder(ini, files, *stored) : def;
}

// Stores a folder so that it reaches the same folder when read back: as it is where the code page spells
// it, else by short names. Never a "?" nor a look-alike ("cafe" for "café"), which would name another
// folder. Bytes that do not decode exactly are written back as they are while the edit still shows what
// was read from them: what was shown is no spelling of the folder, and the bytes are the user's. False
// when there is no spelling; the file then keeps what it held.
bool writeFolder(IniFile& ini, FileSystem& files, std::string_view key, const std::string& text) {
    const CodePage& cp = ini.codePage();
    const std::optional<std::string> held = ini.value(kPath, key);
    std::optional<std::string> stored;
    if (held && !cp.exactText(*held) && shownFolder(ini, files, *held) == text) stored = held;
    if (!stored) stored = cp.fromUtf8(text);
    if (!stored)
        if (const std::optional<std::string> spellable = files.ansiSpellablePath(text))
            stored = cp.fromUtf8(*spellable);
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

void LoadSettings(MainView& view, FileSystem& files, const std::string& exeName,
                  const CodePage& systemCodePage) {
    const IniFile ini = open(files, settingsFilePath(exeName), systemCodePage);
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

std::optional<PictureFolders> readPictureFolders(FileSystem& files, const std::string& exeName,
                                                 const CodePage& systemCodePage) {
    try {
        return pictureFolders(open(files, settingsFilePath(exeName), systemCodePage), files, exeName);
    } catch (const std::exception&) {
        return std::nullopt; // LoadSettings, reading it again, reports why
    }
}

std::vector<std::string> SaveSettings(MainView& view, FileSystem& files, const std::string& exeName,
                                      const CodePage& systemCodePage) {
    // Read the file afresh, so that whatever else it holds survives, changes by others included.
    const std::string path = settingsFilePath(exeName);
    IniFile ini = open(files, path, systemCodePage);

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

    files.replaceFile(path, ini.fileBytes());
    return unstored;
}

} // namespace tolmarin
