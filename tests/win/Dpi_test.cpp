// The window at 144 DPI: a second run of this program with the screen density Wine reads at start set to
// 144 (Wine sends no WM_DPICHANGED, so the density is fixed per process).
#include "WinTestSupport.h"

#include "platform/CodePage.h"
#include "support/FakeServices.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Dpi.h"
#include "ui/Unit1.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace tolmarin::testing {
namespace {

using namespace toolkit;

// HKCU\Control Panel\Desktop\LogPixels set for the life of the object, then put back as it was.
class ScreenDensity {
public:
    explicit ScreenDensity(DWORD dpi) {
        RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr);
        DWORD size = sizeof old_;
        hadOld_ = RegQueryValueExA(key_, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_),
                                   &size) == ERROR_SUCCESS;
        RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~ScreenDensity() {
        if (hadOld_)
            RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                           sizeof old_);
        else
            RegDeleteValueA(key_, "LogPixels");
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
    DWORD old_ = 0;
    bool hadOld_ = false;
};

// Runs one disabled test of this program in a process of its own at the given density, optionally on a
// Wine virtual desktop of the given size (named after it, with its size in Wine's list of desktops).
DWORD runAt(DWORD dpi, const char* test, const char* desktopSize = nullptr) {
    char self[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command =
        std::string("\"") + self + "\" --gtest_also_run_disabled_tests --gtest_filter=" + test;
    std::string desktop = std::string("tolmarin-") + (desktopSize ? desktopSize : "");
    HKEY desktops = nullptr;
    if (desktopSize) {
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &desktops, nullptr);
        RegSetValueExA(desktops, desktop.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(desktopSize),
                       DWORD(std::strlen(desktopSize) + 1));
    }
    DWORD exitCode = 1;
    {
        const ScreenDensity density(dpi);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (desktopSize) startup.lpDesktop = desktop.data();
        PROCESS_INFORMATION process{};
        if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &process)) {
            WaitForSingleObject(process.hProcess, 120000);
            GetExitCodeProcess(process.hProcess, &exitCode);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    if (desktops) {
        RegDeleteValueA(desktops, desktop.c_str());
        RegCloseKey(desktops);
    }
    return exitCode;
}

TEST(HighDensity, TheWholeWindowScalesWithTheScreen) {
    EXPECT_EQ(runAt(144, "HighDensity.DISABLED_At144Dpi"), 0u)
        << "the run at 144 DPI failed (its output is above)";
}

// Screens of 1024 x 768 and 800 x 600 at every density: the picture dialog with its pane fits on them.
TEST(HighDensity, ThePictureDialogFitsASmallScreen) {
    for (const char* screen : {"1024x768", "800x600"})
        for (DWORD dpi : {96, 120, 144}) {
            SCOPED_TRACE(std::string(screen) + " at " + std::to_string(dpi));
            EXPECT_EQ(runAt(dpi, "HighDensity.DISABLED_PictureDialogOnTheScreen", screen), 0u)
                << "the run failed (its output is above)";
        }
}

// Run by the test above on a small virtual desktop.
TEST(HighDensity, DISABLED_PictureDialogOnTheScreen) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    ASSERT_LE(monitor.rcMonitor.right - monitor.rcMonitor.left, 1024);
    const RECT work = monitor.rcWork;
    const int dpi = screenDpi();
    Application app;
    const auto [box, pane, sizeLine, files, own] = measurePictureDialog(nullptr);
    std::printf("%d DPI: dialog %ld x %ld, pane %ld x %ld, files %ld..%ld\n", dpi, box.right - box.left,
                box.bottom - box.top, pane.right - pane.left, pane.bottom - pane.top, files.left,
                files.right);
    EXPECT_TRUE(insideOf(box, work));
    // The whole pane inside the dialog, in the screen's proportions, at most its size at this density.
    EXPECT_GE(pane.left, box.left);
    EXPECT_LE(pane.right, box.right);
    EXPECT_LE(pane.bottom, box.bottom);
    EXPECT_LE(pane.right - pane.left, scale96(160, dpi));
    EXPECT_GE(pane.right - pane.left, scale96(100, dpi));
    EXPECT_EQ((pane.bottom - pane.top), (pane.right - pane.left) * 3 / 4);
    // Nothing of the dialog's own covers it or its size line (its list of files, its toolbar).
    RECT shown{}, common{};
    UnionRect(&shown, &pane, &sizeLine);
    EXPECT_GT(files.right, files.left);
    // And every one of them lies inside the dialog: its buttons, its file-name box.
    for (const RECT& control : own) {
        EXPECT_FALSE(IntersectRect(&common, &control, &shown))
            << "a control of the dialog at " << control.left << ".." << control.right << " x " << control.top
            << ".." << control.bottom;
        EXPECT_TRUE(insideOf(control, box)) << "a control of the dialog";
    }
}

// Run by the test above in a process that starts at 144 DPI.
TEST(HighDensity, DISABLED_At144Dpi) {
    ASSERT_EQ(screenDpi(), 144);
    Application app;
    FakeServices fakes;
    fakes.files.addFolder("C:\\scratch");
    fakes.registry.store.set("HKCU\\Control Panel\\desktop", "WallpaperStyle", "0");
    fakes.registry.store.set("HKCU\\Control Panel\\desktop", "TileWallpaper", "0");
    Services services = fakes.services();
    TfrmMain f(app, services, "C:\\scratch\\tolmarin.exe", {});
    ASSERT_EQ(f.dpi(), 144);

    RECT client{};
    GetClientRect(f.handle(), &client);
    EXPECT_EQ(client.right, 728);  // 485 * 1.5, rounded
    EXPECT_EQ(client.bottom, 576); // 384 * 1.5
    const struct {
        Control* control;
        RECT expected; // left, top, right, bottom
    } rows[] = {
        {&f.pageMain, {12, 12, 12 + 704, 12 + 512}},
        {&f.btnOK, {294, 534, 294 + 134, 534 + 32}},
        {&f.lbDesktopFile, {12, 36, 12 + 332, 36 + 260}},
        {&f.cbWallpaperStyle, {438, 306, 438 + 230, 306 + 30}},
        {&f.edtMsgrPath, {12, 306, 12 + 626, 306 + 30}},
        {&f.chkPermitChangeDesk, {558, 6, 558 + 134, 6 + 26}},
    };
    for (const auto& row : rows) {
        const RECT r = rectInParent(row.control->handle());
        EXPECT_EQ(r.left, row.expected.left);
        EXPECT_EQ(r.top, row.expected.top);
        EXPECT_EQ(r.right, row.expected.right);
        EXPECT_EQ(r.bottom, row.expected.bottom);
    }
    // Fonts, list items and the icon scale too; the tabs stay in one row.
    LOGFONTW font{};
    GetObjectW(f.font(), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -18);
    EXPECT_GE(SendMessageW(f.lbDesktopFile.handle(), LB_GETITEMHEIGHT, 0, 0), 18);
    EXPECT_EQ(textFitFaults(f), std::vector<std::string>{});
    EXPECT_EQ(f.imgAboutIcon.width(), 48);
    EXPECT_EQ(TabCtrl_GetRowCount(f.pageMain.handle()), 1);
    const RECT page = rectInParent(f.tshDesktop.handle());
    EXPECT_GE(page.bottom - page.top, 350) << "the lowest control of a page ends at 233 * 1.5";
}

} // namespace
} // namespace tolmarin::testing
