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

    // True while BuildPictureLists runs: the click notifications it raises show the pictures in use,
    // which the user did not pick, so one that cannot be shown leaves its preview empty without a message.
    bool buildingLists = false;
};

class RegistryFactory;
class FileSystem;
class Wallpaper;
class Shell;
class Random;

// The operating system as the logic sees it; real in the program, fakes in tests.
struct Services {
    RegistryFactory& registry;
    FileSystem& files;
    Wallpaper& wallpaper;
    Shell& shell;
    Random& random;
    Dialogs& dialogs;
};

} // namespace tolmarin
