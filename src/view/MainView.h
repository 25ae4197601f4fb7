#pragma once
// The controls of the main window that the program's logic reads and writes, named as on the window.
#include "view/Controls.h"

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
};

class RegistryFactory;
class FileSystem;
class Wallpaper;
class Shell;
class Random;
class PictureDecoder;
class TaskScheduler;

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
};

} // namespace tolmarin
