// The process entry: the application object, the one window, the message loop.
#include "graphics/win32/WicDecoder.h"
#include "pictures/PictureLists.h"
#include "platform/StdRandom.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32MonitorWallpaper.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32TaskScheduler.h"
#include "platform/win32/Win32Wallpaper.h"
#include "settings/Settings.h"
#include "targets/Unattended.h"
#include "toolkit/Application.h"
#include "toolkit/CommandLine.h"
#include "ui/MainDialogs.h"
#include "ui/Unit1.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <string>

namespace {

// Tells why the program could not start: in a message box where the desktop can show one, and always to
// the debug output, which a caller without a desktop can still read.
void reportStartFailure(const std::exception& error) {
    const std::string text = std::string("Tolmarin: ") + error.what();
    tolmarin::win32::writeDebugOutput(text);
    MessageBoxW(nullptr, tolmarin::wide(error.what()).c_str(), L"Tolmarin",
                MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace tolmarin;
    try {
        toolkit::Application app(instance);
        app.title = "Tolmarin";
        app.helpFile = "tolmarin.hlp";

        win32::Win32RegistryFactory registry;
        win32::Win32FileSystem files;
        win32::Win32Wallpaper wallpaper;
        const bool everyDesktopKind = wallpaper.abilities().encodedPictures;
        // The lists' folders are searched while the window is made: a long folder takes as long as that.
        if (const std::optional<PictureFolders> folders = readPictureFolders(files, app.exeName()))
            files.searchAhead(
                listSearches(folders->desktop, folders->toolbar, folders->messenger, everyDesktopKind));
        win32::Win32Shell shell;
        StdRandom random;
        win32::WicDecoder pictures;
        MainDialogs dialogs(app, files, everyDesktopKind, &pictures);
        // Asked only when the options page is seen; making it asks the system nothing.
        win32::Win32TaskScheduler scheduler;
        // Asked for the monitors when the lists are built.
        win32::Win32MonitorWallpaper monitorWallpaper;
        Services services{registry,  files,      wallpaper,        shell, random, dialogs,
                          &pictures, &scheduler, &monitorWallpaper};

        const std::vector<std::string> arguments = toolkit::commandLineArguments();
        TfrmMain frmMain(app, services, app.exeName(), arguments);
        app.setMainForm(frmMain);
        frmMain.unattendedRun(); // only when "-a" asked for it and the window was made without an error
        app.run();
        // An unattended run that fell back to the window, or failed in part, tells its caller so.
        return frmMain.exitCode();
    } catch (const std::exception& error) {
        // Errors of the program's own work are shown inside the message loop; what arrives here kept the
        // window from being made at all.
        reportStartFailure(error);
        return tolmarin::kCouldNotStart;
    }
}
