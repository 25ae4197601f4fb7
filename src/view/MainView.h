#pragma once
// The controls of the main window that the program's logic reads and writes, named as on the window.
#include "platform/MonitorWallpaper.h"
#include "view/Controls.h"

#include <optional>
#include <string>
#include <vector>

namespace tolmarin {

struct MainView {
    WindowPlacement& window;
    IndexControl& pageMain; // active page, 0..5, -1 none

    ListControl& lbDesktopFile;
    ListControl& lbMsgrFile;
    ListControl& lbMsgrLogoFile;
    ListControl& lbIEToolbarFile;
    IndexControl& cbWallpaperStyle;

    TextControl& edtDesktopFileDir;
    TextControl& edtMsgrFileDir;
    TextControl& edtIEToolbarFileDir;
    TextControl& edtMsgrPath;

    CheckControl& chkSaveWallpaper;
    CheckControl& chkPermitChangeDesk;
    CheckControl& chkPermitChangeMsgr;
    CheckControl& chkPermitChangeIETbar;
    // The Messenger and toolbar pages' word that the system has no such target.
    NoticeControl& lblMsgrAbsent;
    NoticeControl& lblIEToolbarAbsent;

    // The desktop page's monitor choice: "すべてのモニター", then each monitor; none on a window without it.
    ChoiceControl* cbMonitor = nullptr;
    // Each monitor with its picture, where the system keeps one per monitor and more than one monitor is
    // attached; empty otherwise, and the desktop is one picture as it always was.
    struct MonitorPicture {
        Monitor monitor;
        std::string current;               // what the system showed when the lists were built, "" none
        std::optional<std::string> picked; // the picture picked for this monitor since, "" removes it
    };
    std::vector<MonitorPicture> monitors{};
    std::optional<std::string> pickedForAll{}; // a picture picked for every monitor at once
    // The settings file's choice for the unattended run: one picture on every monitor.
    bool samePictureOnAllMonitors = false;
};

class RegistryFactory;
class FileSystem;
class Wallpaper;
class Shell;
class Random;
class PictureDecoder;
class TaskScheduler;
class MonitorWallpaper;

// The operating system as the logic sees it; real in the program, fakes in tests.
struct Services {
    RegistryFactory& registry;
    FileSystem& files;
    Wallpaper& wallpaper;
    Shell& shell;
    Random& random;
    Dialogs& dialogs;
    // The system's imaging component, which decodes JPEG, PNG, GIF and TIFF pictures; none: such
    // pictures cannot be shown.
    PictureDecoder* pictures = nullptr;
    // The system's scheduler, which starts the unattended run by itself; none: the page offers nothing.
    TaskScheduler* scheduler = nullptr;
    // The wallpaper of each monitor, where the system keeps one; none: the desktop is one picture.
    MonitorWallpaper* monitors = nullptr;
};

} // namespace tolmarin
