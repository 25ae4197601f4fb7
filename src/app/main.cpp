// The process entry: the application object, the one window, the message loop.
#include "platform/StdRandom.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Wallpaper.h"
#include "toolkit/Application.h"
#include "toolkit/CommandLine.h"
#include "ui/MainDialogs.h"
#include "ui/Unit1.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace tolmarin;
    toolkit::Application app(instance);
    app.title = "Tolmarin";
    app.helpFile = "tolmarin.hlp";

    win32::Win32RegistryFactory registry;
    Win32FileSystem files;
    win32::Win32Wallpaper wallpaper;
    win32::Win32Shell shell;
    StdRandom random;
    MainDialogs dialogs(app, files);
    Services services{registry, files, wallpaper, shell, random, dialogs};

    const std::vector<std::string> arguments = toolkit::commandLineArguments();
    TfrmMain frmMain(app, services, app.exeName(), arguments);
    app.run(frmMain);

    // An unattended run that fell back to the window tells its caller so.
    const bool unattended = toolkit::paramStr(arguments, 1) == "-a";
    return unattended && !frmMain.unattendedCompleted() ? 1 : 0;
}
