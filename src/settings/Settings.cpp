#include "settings/Settings.h"

#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "settings/IniFile.h"
#include "view/MainView.h"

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

    const std::string folder = programFolder(exeName);
    view.edtMsgrPath.setText(ini.ReadString(kPath, "MessengerPath", ""));
    view.edtDesktopFileDir.setText(ini.ReadString(kPath, "DesktopFileDir", folder));
    view.edtMsgrFileDir.setText(ini.ReadString(kPath, "MessengerFileDir", folder));
    view.edtIEToolbarFileDir.setText(ini.ReadString(kPath, "IEToolbarFileDir", folder));

    view.chkSaveWallpaper.setChecked(ini.ReadBool(kOption, "SaveWallpaper", true));
    view.chkPermitChangeDesk.setChecked(ini.ReadBool(kChangePermission, "Desktop", false));
    view.chkPermitChangeMsgr.setChecked(ini.ReadBool(kChangePermission, "Messenger", false));
    view.chkPermitChangeIETbar.setChecked(ini.ReadBool(kChangePermission, "IEToolbar", false));
}

void SaveSettings(MainView& view, FileSystem& files, const std::string& exeName) {
    // Read the file afresh, so that whatever else it holds survives, changes by others included.
    const std::string path = settingsFilePath(exeName);
    IniFile ini = open(files, path);

    ini.WriteInteger(kMainWindow, "Left", view.window.left());
    ini.WriteInteger(kMainWindow, "Top", view.window.top());
    ini.WriteInteger(kMainWindow, "Tab", view.pageMain.itemIndex());

    ini.WriteString(kPath, "MessengerPath", view.edtMsgrPath.text());
    ini.WriteString(kPath, "DesktopFileDir", view.edtDesktopFileDir.text());
    ini.WriteString(kPath, "MessengerFileDir", view.edtMsgrFileDir.text());
    ini.WriteString(kPath, "IEToolbarFileDir", view.edtIEToolbarFileDir.text());

    ini.WriteBool(kOption, "SaveWallpaper", view.chkSaveWallpaper.checked());
    ini.WriteBool(kChangePermission, "Desktop", view.chkPermitChangeDesk.checked());
    ini.WriteBool(kChangePermission, "Messenger", view.chkPermitChangeMsgr.checked());
    ini.WriteBool(kChangePermission, "IEToolbar", view.chkPermitChangeIETbar.checked());

    files.replaceFile(path, ini.text());
}

} // namespace tolmarin
