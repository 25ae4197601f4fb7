// The real program, started in scratch folders and driven from outside.
#include "e2e/Harness.h"
#include "graphics/win32/WicDecoder.h"
#include "pictures/Preview.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

namespace tolmarin::e2e {
namespace {

using namespace std::chrono_literals;

// Subkey paths, paired with HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE at each use; the tests set the
// program's inputs through them and read its results back from them.
const std::string kDesktopKey = "Control Panel\\Desktop";
const std::string kToolbarKey = "Software\\Microsoft\\Internet Explorer\\Toolbar";
const std::string kMessengerKey = "Software\\Microsoft\\MessengerService";

// The current user's wallpaper and toolbar settings and the machine's Messenger folder, restored after
// each test.
class ProgramTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so the scratch folder goes
    // before the three registry guards.
    RegistryGuard desktop{HKEY_CURRENT_USER, kDesktopKey, {"Wallpaper", "WallpaperStyle", "TileWallpaper"}};
    RegistryGuard toolbar{HKEY_CURRENT_USER, kToolbarKey, {"BackBitmap"}};
    RegistryGuard messenger{HKEY_LOCAL_MACHINE, kMessengerKey, {"InstallationDirectory"}};
    ScratchFolder folder;

    // Each test starts from a centred, untiled, empty wallpaper and with no Messenger key in
    // either the default or the 32-bit registry view, so the program finds a Messenger folder only
    // where a test writes one.
    void SetUp() override {
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", "0");
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", "0");
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", "");
        deleteRegistryKey(HKEY_LOCAL_MACHINE, kMessengerKey);
        deleteRegistryKey(HKEY_LOCAL_MACHINE, kMessengerKey, KEY_WOW64_32KEY);
    }

    // The ANSI full path of a name in the scratch folder, the form compared with the settings file
    // and the registry text values: at("a.bmp") is the folder's ANSI path, a backslash, then
    // a.bmp.
    std::string at(const std::string& name) const { return folder.ansi() + "\\" + ansiOf(name); }

    // Each name gets an 8 x 6 bitmap whose last colour value differs: shade is raised before use,
    // so three names get 90, 140 and 190 and no two files have the same bytes.
    void addBitmaps(std::initializer_list<const char*> names) {
        int shade = 40;
        for (const char* name : names)
            writeFile(folder.file(name), bitmapBytes(8, 6, 200, 120, shade += 50));
    }

    // A settings file in the program's folder; the sections given as ready lines.
    void writeSettings(const std::string& body) { writeFile(folder.file("tolmarin.ini"), body); }
    std::vector<std::string> settingsLines() const { return lines(readFile(folder.file("tolmarin.ini"))); }

    // Tells the pages' lists apart by their outer size, borders included, as GetWindowRect gives
    // it: the i-th ListBox is tried in turn until one matches both width and height, and null
    // comes back once there are no more ListBoxes.
    static HWND listBoxOfSize(HWND window, int width, int height) {
        for (int i = 0;; ++i) {
            HWND list = Program::findControlByClass(window, L"ListBox", i);
            if (!list) return nullptr;
            RECT r;
            GetWindowRect(list, &r);
            if (r.right - r.left == width && r.bottom - r.top == height) return list;
        }
    }

    // LB_GETTEXTLEN gives the length without the terminator, so the buffer gets one more character
    // for the NUL that LB_GETTEXT writes, and the resize then drops it.
    static std::wstring listItem(HWND list, int index) {
        const auto length = SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0);
        std::wstring text(std::size_t(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, WPARAM(index), LPARAM(text.data()));
        text.resize(std::size_t(length));
        return text;
    }

    // Selects an entry as a click would: the selection, then the list's notification to its parent.
    static void selectEntry(HWND list, int index) {
        // LB_SETCURSEL alone sends no LBN_SELCHANGE, so the program would not react; the
        // notification is posted rather than sent so the test is not held up when the program
        // answers it with a message box, as the huge-JPEG test expects.
        SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
        PostMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                     LPARAM(list));
    }
};

TEST_F(ProgramTest, CancelWritesEveryDefaultSetting) {
    // A Messenger folder in the registry; the fixture removed any earlier one, so the
    // MessengerPath line expected below can only come from this value.
    CreateDirectoryW((folder.path() / L"msgr").c_str(), nullptr);
    writeRegistryText(HKEY_LOCAL_MACHINE, kMessengerKey, "InstallationDirectory", at("msgr"));

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    // Cancel closes the window, and the settings file is still written, with every default.
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);

    const auto got = settingsLines();
    // 19 lines: the three window lines, whose Left and Top values depend on where the system put
    // the window, plus the 16 compared exactly below.
    ASSERT_EQ(got.size(), 19u) << readFile(folder.file("tolmarin.ini"));
    EXPECT_EQ(got[0], "[MainWindow]");
    // rfind at position 0 looks only at the start of the line, so these two are starts-with
    // checks.
    EXPECT_EQ(got[1].rfind("Left=", 0), 0u);
    EXPECT_EQ(got[2].rfind("Top=", 0), 0u);
    const std::vector<std::string> rest(got.begin() + 3, got.end());
    const std::vector<std::string> expected = {
        "Tab=0",
        "",
        "[Path]",
        "MessengerPath=" + at("msgr"),
        "DesktopFileDir=" + folder.ansi(),
        "MessengerFileDir=" + folder.ansi(),
        "IEToolbarFileDir=" + folder.ansi(),
        "",
        "[Option]",
        "SaveWallpaper=1",
        "",
        "[ChangePermission]",
        "Desktop=0",
        "Messenger=0",
        "IEToolbar=0",
        "",
    };
    EXPECT_EQ(rest, expected);
    // The raw bytes must end in CR LF CR LF: the last section is closed by an empty line, with CR
    // LF line ends, which the split lines cannot show.
    EXPECT_EQ(readFile(folder.file("tolmarin.ini")).substr(readFile(folder.file("tolmarin.ini")).size() - 4),
              "\r\n\r\n");
}

TEST_F(ProgramTest, UnattendedRunAlwaysMovesTheWallpaperToAnotherPicture) {
    addBitmaps({"a.bmp", "b.bmp", "c.bmp"});
    // Only the desktop is enabled, with the scratch folder as its picture folder.
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    // Tiled b.bmp is the starting point; each run must leave the tiling as it found it.
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("b.bmp"));
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", "1");

    const std::set<std::string> pictures = {at("a.bmp"), at("b.bmp"), at("c.bmp")};
    // Four runs in a row, each starting from the previous run's wallpaper, so every run must move
    // to a picture other than the one then in use, among a.bmp, b.bmp and c.bmp.
    for (int run = 0; run < 4; ++run) {
        const auto before = readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper");
        Program program(folder, "-a");
        // The window is never shown.
        std::optional<DWORD> code;
        // Polls every 10 ms until the process ends, failing at once if the window ever shows.
        while (!(code = program.waitForExit(10ms)))
            ASSERT_EQ(program.findWindow("Tolmarin"), nullptr);
        EXPECT_EQ(*code, 0u);

        const auto after = readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper");
        ASSERT_TRUE(after);
        EXPECT_TRUE(pictures.count(*after)) << *after;
        // before holds the wallpaper this run started from, so this is where the move to another
        // picture is checked.
        EXPECT_NE(after, before);
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle"), "0");
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"), "1");
    }
    const auto saved = settingsLines();
    ASSERT_FALSE(saved.empty());
    // [Path], first in the file written above, stays first, and the [MainWindow] section that file
    // lacked is added.
    EXPECT_EQ(saved[0], "[Path]");
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Desktop=1"), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "[MainWindow]"), saved.end());
}

TEST_F(ProgramTest, OkAppliesTheChosenWallpaperAndStyle) {
    addBitmaps({"a.bmp", "b.bmp"});
    // The picture folder is given with a trailing backslash; the expected wallpaper below has
    // exactly one separator before the name, so the program must not double it.
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\\\r\n[ChangePermission]\r\nDesktop=1\r\n");
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("a.bmp"));
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", "2");

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND list = listBoxOfSize(window, 221, 173);
    ASSERT_NE(list, nullptr);
    // Index 0 holds "(なし)"; entries 1 and 2 come in the file system's order, so the one that is
    // not the current a.bmp is chosen: if entry 1 is a.bmp, entry 2 is taken.
    const int other = listItem(list, 1) == L"a.bmp" ? 2 : 1;
    const std::wstring chosen = listItem(list, other);
    selectEntry(list, other);
    program.clickButton(window, "OK");
    EXPECT_EQ(program.waitForExit(), 0u);

    // Compared in wide form, built from the folder's wide path and the list text.
    EXPECT_EQ(wide(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper").value_or("")),
              folder.path().wstring() + L"\\" + chosen);
    // Style 2, set before the start, survives because only the picture was changed.
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle"), "2");
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"), "0");
}

TEST_F(ProgramTest, ChangingOnlyTheStyleKeepsPicturesThatAreNoListedOnes) {
    // On Windows XP, whose desktop list holds bitmaps only, the wallpaper is a JPEG and the toolbar picture
    // a GIF in the picture folder: the lists show neither, and nothing is selected in them.
    RegistryGuard wine{HKEY_CURRENT_USER, "Software\\Wine", {"Version"}};
    // The program, run under Wine, is told it runs on Windows XP.
    writeRegistryText(HKEY_CURRENT_USER, "Software\\Wine", "Version", "winxp64");
    addBitmaps({"a.bmp"});
    // Two short files named as a JPEG and a GIF; only their names and extensions matter to this
    // test.
    writeFile(folder.file("photo.jpg"), "\xFF\xD8\xFF\xE0 JFIF");
    writeFile(folder.file("bar.gif"), "GIF89a");
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\nIEToolbarFileDir=" + folder.ansi() +
                  "\r\n[ChangePermission]\r\nDesktop=1\r\nIEToolbar=1\r\n");
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("photo.jpg"));
    writeRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap", at("bar.gif"));

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND desktopList = listBoxOfSize(window, 221, 173), toolbarList = listBoxOfSize(window, 141, 173);
    ASSERT_TRUE(desktopList && toolbarList);
    // LB_ERR from LB_GETCURSEL: no entry is selected, as neither picture in use is in its list.
    ASSERT_EQ(SendMessageW(desktopList, LB_GETCURSEL, 0, 0), LB_ERR);
    ASSERT_EQ(SendMessageW(toolbarList, LB_GETCURSEL, 0, 0), LB_ERR);
    HWND style = Program::findControlByClass(window, L"ComboBox");
    ASSERT_NE(style, nullptr);
    // Index 1 of the style box; with nothing selected in the lists, OK may change the style and
    // nothing else.
    SendMessageW(style, CB_SETCURSEL, 1, 0); // 並べて
    program.clickButton(window, "OK");
    EXPECT_EQ(program.waitForExit(), 0u);

    // The JPEG wallpaper and the GIF toolbar picture come through untouched, while tiling is
    // written as WallpaperStyle 0 with TileWallpaper 1.
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), at("photo.jpg"));
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle"), "0");
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"), "1");
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap"), at("bar.gif"));
}

// The primary monitor's work area, where the window must show.
RECT primaryWorkArea() {
    // cbSize must be set before GetMonitorInfoW will fill the structure.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The point (0, 0) lies on the primary monitor, and MONITOR_DEFAULTTOPRIMARY falls back to it
    // anyway; rcWork leaves out the taskbar.
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

TEST_F(ProgramTest, ClosingWhileMinimisedSavesThePlaceTheWindowComesBackTo) {
    // A stored place that the work area holds as it is, so the window first shows exactly there.
    writeSettings("[MainWindow]\r\nLeft=100\r\nTop=120\r\n");
    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    ASSERT_EQ(r.left, 100);
    ASSERT_EQ(r.top, 120);

    // The taskbar's minimise, then its "close window".
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // Once minimised, the window's rectangle is elsewhere; the check after this makes sure that
    // case really arises, so saving the rectangle at close would save the wrong place.
    waitUntil([&] { return IsIconic(window) != 0; });
    ASSERT_TRUE(IsIconic(window));
    GetWindowRect(window, &r);
    EXPECT_TRUE(r.left != 100 || r.top != 120) << "the system leaves a minimised window where it was";
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(program.waitForExit(), 0u);

    const auto saved = settingsLines();
    ASSERT_GE(saved.size(), 3u);
    // What is saved is the place the window had before it was minimised, not its minimised
    // rectangle.
    EXPECT_EQ(saved[1], "Left=100");
    EXPECT_EQ(saved[2], "Top=120");
}

TEST_F(ProgramTest, AStoredPlaceIsKeptWhereTheTitleBarCanBeTakenHoldOf) {
    const RECT work = primaryWorkArea();
    // The width of a caption button, which enters the expected left of the last case.
    const LONG button = GetSystemMetrics(SM_CXSIZE);
    // Stays: the stored place is used unchanged. Wholly: the window is moved fully into the work
    // area. Expected: it lands at expectedLeft, expectedTop, which stay 0 for the other kinds.
    enum class Expect { Stays, Wholly, Expected };
    struct Case {
        LONG left, top;
        Expect expect;
        LONG expectedLeft = 0, expectedTop = 0;
    } cases[] = {
        {-32000, -32000, Expect::Wholly},                  // saved minimised by another program
        {work.right + 400, work.top + 50, Expect::Wholly}, // a monitor on the right, removed since
        {work.left - 200, work.top + 40, Expect::Stays},   // partly off the left edge: as the user put it
        // Showing, but not enough of the title bar to drag: moved by as little as it takes.
        {work.left + 30, work.top - 3, Expect::Expected, work.left + 30, work.top},
        {work.right - 4, work.top + 50, Expect::Expected, work.right - 64 - button, work.top + 50},
    };
    // In the fourth case the top is 3 pixels above the work area and only Top moves, to work.top.
    // In the last case the window starts 4 pixels short of the right edge and is pulled to
    // work.right - 64 - button: with a right edge of 1024 and 18-pixel buttons, Left becomes 942.
    for (const Case& c : cases) {
        // Puts the stored place into any failure message, so it shows which case failed.
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
        writeSettings("[MainWindow]\r\nLeft=" + std::to_string(c.left) + "\r\nTop=" + std::to_string(c.top) +
                      "\r\n");
        Program program(folder, "");
        HWND window = program.waitForWindow("Tolmarin");
        ASSERT_NE(window, nullptr);
        RECT r{};
        GetWindowRect(window, &r);
        switch (c.expect) {
        // Inside all four edges of the work area, and touching the left or the right one.
        case Expect::Wholly:
            EXPECT_GE(r.left, work.left);
            EXPECT_GE(r.top, work.top);
            EXPECT_LE(r.right, work.right);
            EXPECT_LE(r.bottom, work.bottom);
            // Onto the nearest edge: as close to the saved place as the work area allows.
            EXPECT_TRUE(r.left == work.left || r.right == work.right);
            break;
        case Expect::Stays:
            EXPECT_EQ(r.left, c.left);
            EXPECT_EQ(r.top, c.top);
            break;
        case Expect::Expected:
            EXPECT_EQ(r.left, c.expectedLeft);
            EXPECT_EQ(r.top, c.expectedTop);
            break;
        }
        program.clickButton(window, "キャンセル");
        EXPECT_EQ(program.waitForExit(), 0u);
        const auto saved = settingsLines();
        ASSERT_GE(saved.size(), 3u);
        // Cancel saves the place the window was actually shown at, so a corrected place replaces
        // the stored one in the file.
        EXPECT_EQ(saved[1], "Left=" + std::to_string(r.left));
        EXPECT_EQ(saved[2], "Top=" + std::to_string(r.top));
    }
}

TEST_F(ProgramTest, ToolbarBackgroundIsWrittenThenDeletedAfterConfirmation) {
    addBitmaps({"bar.bmp"});
    writeSettings("[Path]\r\nIEToolbarFileDir=" + folder.ansi() +
                  "\r\n[ChangePermission]\r\nIEToolbar=1\r\n");
    // An empty BackBitmap, so the check after apply can only pass on the program's own write.
    writeRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap", "");

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND list = listBoxOfSize(window, 141, 173);
    ASSERT_NE(list, nullptr);
    // Entry 1 of the toolbar list; the folder holds only bar.bmp.
    selectEntry(list, 1);
    program.clickButton(window, "適用(&A)");
    // The window stays open after apply, so the registry is polled until the write lands, and the
    // check after the wait reports the outcome.
    waitUntil(
        [&] { return readRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap") == at("bar.bmp"); });
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap"), at("bar.bmp"));

    program.clickButton(window, "値を削除(&D)");
    // Deleting asks first; answering yes returns the box's message, which is compared here.
    EXPECT_EQ(program.answerDialog("警告", "はい(&Y)"), wide("レジストリから値を削除してよろしいですか?"));
    waitUntil([&] { return !readRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap"); });
    EXPECT_FALSE(readRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap"));
    // Only the value goes; the Toolbar key itself remains.
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, kToolbarKey));

    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

TEST_F(ProgramTest, MessengerFilesAreReplacedFromThePictureFolder) {
    const auto install = folder.path() / L"msgr";
    const auto gifs = folder.path() / L"gifs";
    CreateDirectoryW(install.c_str(), nullptr);
    CreateDirectoryW(gifs.c_str(), nullptr);
    // The files already in place differ from every picture, so a copy can be told from what was
    // there.
    writeFile(install / L"lvback.gif", "old lvback");
    writeFile(install / L"logo.gif", "old logo");
    writeFile(gifs / L"x.gif", "GIF89a x");
    writeFile(gifs / L"y.gif", "GIF89a y");
    writeRegistryText(HKEY_LOCAL_MACHINE, kMessengerKey, "InstallationDirectory", at("msgr"));
    writeSettings("[Path]\r\nMessengerFileDir=" + at("gifs") + "\r\n[ChangePermission]\r\nMessenger=1\r\n");

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    // The two lists of the Messenger page, told apart by size.
    HWND lvback = listBoxOfSize(window, 149, 169);
    HWND logo = listBoxOfSize(window, 149, 141);
    ASSERT_TRUE(lvback && logo);
    // The two GIFs plus the entry at index 0.
    ASSERT_EQ(SendMessageW(lvback, LB_GETCOUNT, 0, 0), 3);
    const std::wstring first = listItem(lvback, 1), second = listItem(logo, 2);
    // The selection is set without a notification: OK reads whatever is selected when it is
    // pressed.
    SendMessageW(lvback, LB_SETCURSEL, 1, 0);
    SendMessageW(logo, LB_SETCURSEL, 2, 0);
    program.clickButton(window, "OK");
    EXPECT_EQ(program.waitForExit(), 0u);

    // Each target file takes the bytes of the GIF selected for it, by the name its list showed.
    EXPECT_EQ(readFile(install / L"lvback.gif"), readFile(gifs / first));
    EXPECT_EQ(readFile(install / L"logo.gif"), readFile(gifs / second));
    // The folder found in the registry is kept in the settings.
    const auto saved = settingsLines();
    EXPECT_NE(std::find(saved.begin(), saved.end(), "MessengerPath=" + at("msgr")), saved.end());
}

TEST_F(ProgramTest, LeavingTheOptionsPageWarnsAboutAMissingFolderAndStays) {
    // Tab=3 opens on the options page, with the desktop folder pointing at a folder that does not
    // exist.
    writeSettings("[MainWindow]\r\nTab=3\r\n[Path]\r\nDesktopFileDir=" + at("missing") + "\r\n");

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND tabs = Program::findControlByClass(window, WC_TABCONTROLW);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 3);
    // A right-arrow key sent to the tab control asks to leave the page; the missing folder is
    // reported, and the page stays at 3.
    PostMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(program.answerDialog("警告", "OK"),
              wide("デスクトップに指定されたディレクトリは存在しません。"));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 3);
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
    const auto saved = settingsLines();
    // The page shown at exit is the page saved.
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Tab=3"), saved.end());
}

// The window's class is this one.
bool hasClass(HWND window, const wchar_t* className) {
    wchar_t name[64];
    // GetClassNameW returns 0 on failure, so a window whose class cannot be read never matches.
    return GetClassNameW(window, name, 64) > 0 && lstrcmpW(name, className) == 0;
}

// The program's modal common dialog other than its message boxes (the file dialogs), or null.
HWND waitForFileDialog(const Program& program, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    // Polls every 50 ms until the deadline; on timeout null comes back, and the callers assert
    // against it.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (HWND found = program.findWindowWhere([](HWND window) {
                // Message boxes share the dialog class #32770, so the file dialog is told apart by
                // having a child with either of these IDs.
                return hasClass(window, L"#32770") && (GetDlgItem(window, 1148) || GetDlgItem(window, 1152));
            }))
            return found;
        std::this_thread::sleep_for(50ms);
    }
    return nullptr;
}

// Types a file name into a file dialog and presses its OK button; returns the name it offered.
std::wstring saveAs(HWND dialog, const std::filesystem::path& target) {
    // Whichever of the two IDs the dialog has, that child holds the file name.
    HWND name = GetDlgItem(dialog, 1148) ? GetDlgItem(dialog, 1148) : GetDlgItem(dialog, 1152);
    std::wstring offered;
    // The dialog fills in its suggested name only after it shows, so the test waits for it and
    // keeps it before overwriting it.
    waitUntil([&] { return !(offered = Program::text(name)).empty(); }); // filled after it shows
    SendMessageW(name, WM_SETTEXT, 0, LPARAM(target.wstring().c_str()));
    // Posted, so the test goes on while the dialog closes and the program copies.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return offered;
}

TEST_F(ProgramTest, BackupCopiesBothFilesWhereTheSaveDialogPoints) {
    const auto install = folder.path() / L"msgr";
    const auto backups = folder.path() / L"backups";
    CreateDirectoryW(install.c_str(), nullptr);
    CreateDirectoryW(backups.c_str(), nullptr);
    writeFile(install / L"lvback.gif", "GIF89a lvback");
    writeFile(install / L"logo.gif", "GIF89a logo");
    writeRegistryText(HKEY_LOCAL_MACHINE, kMessengerKey, "InstallationDirectory", at("msgr"));

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    program.clickButton(window, "バックアップを作成(&C)");

    // A fixed sequence: an information box, the save dialog, a confirmation, then the same three
    // steps for logo.gif; each box must be answered before the next appears.
    EXPECT_EQ(program.answerDialog("情報", "OK"),
              wide("最初にlvback.gifをバックアップします。\r\nバックアップ先を指定してください。"));
    HWND save = waitForFileDialog(program);
    ASSERT_NE(save, nullptr);
    // The dialog suggests the file's name with .bak, but the copy goes wherever the dialog points.
    EXPECT_EQ(saveAs(save, backups / L"first.bak"), L"lvback.bak");
    EXPECT_EQ(program.answerDialog("情報", "OK"), wide("バックアップしました。"));

    EXPECT_EQ(program.answerDialog("情報", "OK"),
              wide("次にlogo.gifをバックアップします。\r\nバックアップ先を指定してください。"));
    save = waitForFileDialog(program);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(saveAs(save, backups / L"second.bak"), L"logo.bak");
    EXPECT_EQ(program.answerDialog("情報", "OK"), wide("バックアップしました。"));

    EXPECT_EQ(readFile(backups / L"first.bak"), "GIF89a lvback");
    EXPECT_EQ(readFile(backups / L"second.bak"), "GIF89a logo");
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

TEST_F(ProgramTest, UnattendedRunFallsBackToTheWindowAfterAnError) {
    writeSettings("[ChangePermission]\r\nDesktop=1\r\n");
    // A style that is no number stops the building of the lists, and with it the unattended run.
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", "abc");

    Program program(folder, "-a");
    // The error comes up as a box captioned with the program's title and carrying the integer
    // parse message.
    EXPECT_EQ(messageOfSelfClosingBox(program.answerDialog("Tolmarin", "OK")),
              wide("'abc' is not a valid integer value."));
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    // The empty wallpaper set up in SetUp is left empty: the run stopped before anything was
    // applied.
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), "");
    program.clickButton(window, "キャンセル");
    // Exit code 1 after the window's cancel, unlike the 0 of a clean start.
    EXPECT_EQ(program.waitForExit(), 1u);
    // The settings file is still written.
    EXPECT_FALSE(settingsLines().empty());
}

// Real users' desktops: what Windows 7 and later, a new profile, names outside the code page and a
// standard user bring.

// The program's visible top-level windows of a window class now.
bool showsWindowOfClass(const Program& program, const wchar_t* className) {
    return program.findWindowWhere([&](HWND window) { return hasClass(window, className); }) != nullptr;
}

// Runs "-a" to its end: the window (or an error box, whose caption is the program's title too) never
// shows. The exit code, or nothing when the run did not end.
std::optional<DWORD> runUnattended(const ScratchFolder& folder) {
    Program program(folder, "-a");
    std::optional<DWORD> code;
    // At most 2000 waits of 10 ms, about 20 seconds, for the run to end; a window with the
    // program's title ends the wait with a failure. An empty result means the process had not
    // ended, and it compares unequal to any exit code.
    for (int i = 0; i < 2000 && !(code = program.waitForExit(10ms)); ++i)
        if (program.findWindow("Tolmarin")) {
            ADD_FAILURE() << "a window of the program showed";
            break;
        }
    return code;
}

TEST_F(ProgramTest, APictureInUseThePreviewCannotDrawStopsNeitherTheStartNorTheUnattendedRun) {
    // Windows 7 and later ship a JPEG wallpaper outside any picture folder of ours; the toolbar's bitmap
    // is damaged.
    addBitmaps({"a.bmp", "b.bmp"});
    CreateDirectoryW((folder.path() / L"Web").c_str(), nullptr);
    CreateDirectoryW((folder.path() / L"tb").c_str(), nullptr);
    writeFile(folder.file("Web/img0.jpg"), "\xFF\xD8\xFF\xE0 JFIF");
    // The first 60 bytes of a valid bitmap: a cut file the preview cannot draw.
    writeFile(folder.file("tb/broken.bmp"), bitmapBytes(8, 6, 1, 2, 3).substr(0, 60));
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\nIEToolbarFileDir=" + at("tb") +
                  "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    // The wallpaper in use lies outside the desktop folder and so is in no list; the run must
    // still choose one of the two bitmaps.
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("Web\\img0.jpg"));
    writeRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap", at("tb\\broken.bmp"));

    EXPECT_EQ(runUnattended(folder), 0u);
    const auto after = readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper");
    EXPECT_TRUE(after == at("a.bmp") || after == at("b.bmp")) << after.value_or("(none)");

    // A start shows the window and no message box.
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("Web\\img0.jpg"));
    Program program(folder, "");
    ASSERT_NE(program.waitForWindow("Tolmarin"), nullptr);
    // The program's window is checked by its class, TfrmMain, and no dialog-class window may show
    // beside it.
    EXPECT_TRUE(showsWindowOfClass(program, L"TfrmMain"));
    EXPECT_FALSE(showsWindowOfClass(program, L"#32770"));
    program.clickButton(program.waitForWindow("Tolmarin"), "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

TEST_F(ProgramTest, AProfileWithoutStyleValuesRotatesAsCentred) {
    // A new profile (and a fresh Wine prefix) holds neither value until a style is first chosen.
    deleteRegistryValue(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle");
    deleteRegistryValue(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper");
    addBitmaps({"a.bmp", "b.bmp"});
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("a.bmp"));

    EXPECT_EQ(runUnattended(folder), 0u);
    // From a.bmp the only other picture is b.bmp, and the two missing values come back written as
    // 0 and 0.
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), at("b.bmp"));
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle"), "0");
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"), "0");
}

// Tweak tools and deployment scripts store the style values as numbers and name the wallpaper through
// the environment: the window starts without a message, the unattended run rotates and ends.
TEST_F(ProgramTest, StyleValuesStoredAsNumbersAndAWallpaperNamedThroughTheEnvironment) {
    addBitmaps({"a.bmp", "b.bmp"});
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    // Set in this process and so inherited by the program started after it, for the REG_EXPAND_SZ
    // path below.
    ASSERT_TRUE(SetEnvironmentVariableA("TOLMARIN_PICTURES", folder.ansi().c_str()));
    // Four little-endian bytes of a REG_DWORD: number(2) gives the bytes 2, 0, 0, 0, the value 2.
    const auto number = [](char n) { return std::string{n, '\0', '\0', '\0'}; };
    writeRegistryValue(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", REG_DWORD, number(2));
    writeRegistryValue(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", REG_DWORD, number(0));
    const std::string stored = "%TOLMARIN_PICTURES%\\a.bmp";
    // The trailing NUL is stored as part of the data, as registry strings carry it.
    writeRegistryValue(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", REG_EXPAND_SZ, stored + '\0');

    {
        Program program(folder, "");
        HWND window = program.waitForWindow("Tolmarin");
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(showsWindowOfClass(program, L"#32770"));
        HWND list = listBoxOfSize(window, 221, 173);
        ASSERT_NE(list, nullptr);
        // The expanded path matches a.bmp at list index 1, and the numeric style 2 selects index 2
        // of the style box.
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(listItem(list, 1), L"a.bmp");
        EXPECT_EQ(SendMessageW(Program::findControlByClass(window, L"ComboBox"), CB_GETCURSEL, 0, 0), 2);
        program.clickButton(window, "キャンセル");
        EXPECT_EQ(program.waitForExit(), 0u);
    }
    // Cancel leaves the value's type and its unexpanded text as they were.
    EXPECT_EQ(registryValueType(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), DWORD(REG_EXPAND_SZ));
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), stored);

    // The picture in use is known by its path: the run moves to the other one, and the style is written
    // back as text, as Windows writes it.
    EXPECT_EQ(runUnattended(folder), 0u);
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), at("b.bmp"));
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle"), "2");
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"), "0");
    // Cleared so that the programs of later tests do not inherit it.
    SetEnvironmentVariableA("TOLMARIN_PICTURES", nullptr);
}

TEST_F(ProgramTest, FillFitAndSpanStayWhileTheWallpaperRotates) {
    addBitmaps({"a.bmp", "b.bmp"});
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    // Each style is set, rotated through one run and read back as the same text, while the picture
    // moves from a.bmp to b.bmp.
    for (const char* style : {"10", "6", "22"}) {
        SCOPED_TRACE(style);
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", style);
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", "0");
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("a.bmp"));
        EXPECT_EQ(runUnattended(folder), 0u);
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), at("b.bmp"));
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle"), style);
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"), "0");
    }
}

TEST_F(ProgramTest, NamesTheCodePageCannotSpellNeverBecomeQuestionMarks) {
    const auto other = folder.path() / L"other";
    CreateDirectoryW(other.c_str(), nullptr);
    // U+2615 has no character in the usual ANSI code pages, so an ANSI conversion would turn it
    // into a question mark.
    const auto inUse = other / L"cafe-\u2615.bmp", chosen = other / L"pick-\u2615.bmp";
    writeFile(inUse, bitmapBytes(8, 6, 10, 20, 30));
    writeFile(chosen, bitmapBytes(8, 6, 40, 50, 60));
    addBitmaps({"a.bmp"});
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    // Set by another program, through the wide functions.
    writeRegistryWide(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", inUse.wstring());
    {
        // Only the style changes: the wallpaper stays, every character of its name.
        Program program(folder, "");
        HWND window = program.waitForWindow("Tolmarin");
        ASSERT_NE(window, nullptr);
        HWND style = Program::findControlByClass(window, L"ComboBox");
        ASSERT_NE(style, nullptr);
        SendMessageW(style, CB_SETCURSEL, 1, 0); // 並べて
        program.clickButton(window, "OK");
        EXPECT_EQ(program.waitForExit(), 0u);
        // The wide value must be exactly the name written, every character kept.
        EXPECT_EQ(readRegistryWide(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), inUse.wstring());
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"), "1");
    }
    {
        // A picture chosen with the browse button is listed by a name that opens it, and applied so.
        Program program(folder, "");
        HWND window = program.waitForWindow("Tolmarin");
        ASSERT_NE(window, nullptr);
        HWND list = listBoxOfSize(window, 221, 173);
        ASSERT_NE(list, nullptr);
        // The list's length before browsing; the chosen picture must be appended at that index and
        // selected.
        const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        // The browse button is looked for under the list's parent, the page the list is on.
        program.clickButton(GetParent(list), "参照(&B)");
        HWND dialog = waitForFileDialog(program);
        ASSERT_NE(dialog, nullptr);
        saveAs(dialog, chosen);
        // OK was posted, so the program adds the entry after this point, and the test waits for
        // it.
        waitUntil([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == count + 1; });
        ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), count + 1);
        ASSERT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), count);
        const std::wstring entry = listItem(list, int(count));
        // No question mark from a lossy conversion; on failure the entry is printed narrowed one
        // byte per character.
        EXPECT_EQ(entry.find(L'?'), std::wstring::npos) << std::string(entry.begin(), entry.end());
        // Whatever form the listed name takes, it opens the same file as the chosen one.
        EXPECT_EQ(readFile(entry), readFile(chosen));
        program.clickButton(window, "適用(&A)");
        // Apply writes exactly the listed name.
        waitUntil([&] { return readRegistryWide(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper") == entry; });
        EXPECT_EQ(readRegistryWide(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), entry);
        EXPECT_FALSE(showsWindowOfClass(program, L"#32770"));
        program.clickButton(window, "キャンセル");
        EXPECT_EQ(program.waitForExit(), 0u);
    }
}

TEST_F(ProgramTest, ApplyRightAfterEditingAFolderSetsTheFileTheEntryWasListedFrom) {
    addBitmaps({"a.bmp", "b.bmp"});
    CreateDirectoryW((folder.path() / L"new").c_str(), nullptr);
    writeSettings("[MainWindow]\r\nTab=3\r\n[Path]\r\nDesktopFileDir=" + folder.ansi() +
                  "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("a.bmp"));

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND list = listBoxOfSize(window, 221, 173);
    ASSERT_NE(list, nullptr);
    // Picks b.bmp, whose index depends on the file system's order of a.bmp and b.bmp.
    selectEntry(list, listItem(list, 1) == L"b.bmp" ? 1 : 2);
    // The desktop folder's edit on the options page, edited and not left.
    HWND edit = nullptr;
    // The Edit whose text is the folder's wide path; the loop ends with null if none matches,
    // which the assertion catches.
    for (int i = 0; (edit = Program::findControlByClass(window, L"Edit", i)); ++i)
        if (Program::text(edit) == folder.path().wstring()) break;
    ASSERT_NE(edit, nullptr);
    // WM_SETTEXT changes the text without moving focus, so the options page is not left.
    SendMessageW(edit, WM_SETTEXT, 0, LPARAM((folder.path() / L"new").wstring().c_str()));
    program.clickButton(window, "適用(&A)");
    // The wallpaper still comes from the folder b.bmp was listed from, not from the newly typed
    // folder.
    waitUntil([&] { return readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper") == at("b.bmp"); });
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), at("b.bmp"));
    EXPECT_FALSE(showsWindowOfClass(program, L"#32770"));
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
    const auto saved = settingsLines();
    // The edited folder is what the settings keep.
    EXPECT_NE(std::find(saved.begin(), saved.end(), "DesktopFileDir=" + at("new")), saved.end());
}

TEST_F(ProgramTest, MessengersFolderIsReadFromThe32BitViewFirst) {
    // Messenger is a 32-bit program: on 64-bit Windows its machine key lies in the 32-bit view.
    BOOL wow64 = FALSE;
    // Skipped only when the test process is 32-bit and not under WOW64, that is on a 32-bit
    // system; a 64-bit process, or a 32-bit one under WOW64, sees both views.
    if (sizeof(void*) == 4 && (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64))
        GTEST_SKIP() << "one registry view on a 32-bit system";
    for (const wchar_t* name : {L"msgr32", L"msgr64"})
        CreateDirectoryW((folder.path() / name).c_str(), nullptr);
    // Different folders in the 32-bit and the default view, so the saved MessengerPath shows which
    // view was read.
    writeRegistryText(HKEY_LOCAL_MACHINE, kMessengerKey, "InstallationDirectory", at("msgr32"),
                      KEY_WOW64_32KEY);
    writeRegistryText(HKEY_LOCAL_MACHINE, kMessengerKey, "InstallationDirectory", at("msgr64"));
    struct RemoveAfterwards {
        // The destructor runs however the test leaves, a failed assertion included, and removes
        // the key from the 32-bit view.
        ~RemoveAfterwards() { deleteRegistryKey(HKEY_LOCAL_MACHINE, kMessengerKey, KEY_WOW64_32KEY); }
    } removeAfterwards;

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
    const auto saved = settingsLines();
    EXPECT_NE(std::find(saved.begin(), saved.end(), "MessengerPath=" + at("msgr32")), saved.end());
}

// The names of the libraries a program file imports, read from its import table.
std::set<std::string> importedLibraries(const std::string& image) {
    // The bounds check cannot overflow, because size is compared with what is left after offset; a
    // short file throws instead of reading past the end.
    const auto at = [&](std::size_t offset, std::size_t size) {
        if (offset > image.size() || size > image.size() - offset) throw std::runtime_error("truncated");
        return image.data() + offset;
    };
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, at(0, sizeof dos), sizeof dos);
    // The 32-bit program's optional header (PE32) is laid out otherwise than the 64-bit one's (PE32+).
    IMAGE_NT_HEADERS64 nt64;
    IMAGE_NT_HEADERS32 nt32;
    std::memcpy(&nt64, at(static_cast<std::size_t>(dos.e_lfanew), sizeof nt64), sizeof nt64);
    std::memcpy(&nt32, at(static_cast<std::size_t>(dos.e_lfanew), sizeof nt32), sizeof nt32);
    // Magic sits at the same offset in both forms, so reading it from either copy is enough; it
    // decides which copy's data directory is used below.
    const bool pe32 = nt32.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    // The file header comes before the optional header and is laid out the same in both forms, so
    // the 64-bit copy serves for both.
    const IMAGE_FILE_HEADER& file = nt64.FileHeader;
    // The section headers follow the optional header: e_lfanew, then the 4-byte signature and the
    // 20-byte file header, then SizeOfOptionalHeader bytes.
    const std::size_t sections = static_cast<std::size_t>(dos.e_lfanew) +
                                 offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + file.SizeOfOptionalHeader;
    const auto fileOffset = [&](DWORD rva) -> std::size_t {
        for (WORD i = 0; i < file.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            std::memcpy(&section, at(sections + i * sizeof section, sizeof section), sizeof section);
            // Finds the section whose raw data covers the address: for a section at VirtualAddress
            // 0x2000 with raw data at 0x600, the address 0x2010 maps to file offset 0x610.
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData)
                return rva - section.VirtualAddress + section.PointerToRawData;
        }
        throw std::runtime_error("address outside the sections");
    };
    std::set<std::string> names;
    const DWORD table = (pe32 ? nt32.OptionalHeader.DataDirectory
                              : nt64.OptionalHeader.DataDirectory)[IMAGE_DIRECTORY_ENTRY_IMPORT]
                            .VirtualAddress;
    // Import descriptors run until one whose Name is 0.
    for (std::size_t entry = fileOffset(table);; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        std::memcpy(&descriptor, at(entry, sizeof descriptor), sizeof descriptor);
        if (descriptor.Name == 0) break;
        std::string name(at(fileOffset(descriptor.Name), 1));
        // Lower-cased so that USER32.dll and user32.dll count as the same name in the set.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.insert(name);
    }
    return names;
}

// The file dialogs' library (which brings in the print spooler), the shell and COM are loaded when a
// dialog, a link or the help first needs them; a start, and an unattended run, goes without them.
TEST(ProgramFileTest, StartsWithoutTheDialogShellAndComLibraries) {
    // The program under test is looked for in the folder the test executable runs from.
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    const auto exe = std::filesystem::path(std::wstring(buffer, n)).parent_path() / TOLMARIN_EXE_NAME;
    const std::set<std::string> imports = importedLibraries(readFile(exe));
    // user32.dll must be there, which shows the import table was found and read at all; the
    // libraries named below must not be.
    EXPECT_TRUE(imports.count("user32.dll")) << "no import table read";
    for (const char* later : {"comdlg32.dll", "shell32.dll", "ole32.dll", "winspool.drv"})
        EXPECT_FALSE(imports.count(later)) << later;
}

// Pictures built beside the tests (samples/): a JPEG and a PNG.
std::filesystem::path besideTests(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    return std::filesystem::path(std::wstring(buffer, n)).parent_path() / name;
}

// Wine reports the Windows version its prefix is set to (HKCU\Software\Wine, Version) to programs
// started after the change, RtlGetVersion included; the setting is put back after the test.
class WindowsVersionTest : public ProgramTest {
protected:
    RegistryGuard wine{HKEY_CURRENT_USER, "Software\\Wine", {"Version"}};
    // Affects only programs started after the call, so it must come before the Program is made.
    void runAs(const char* version) {
        writeRegistryText(HKEY_CURRENT_USER, "Software\\Wine", "Version", version);
    }
};

std::vector<std::wstring> listItems(HWND list) {
    std::vector<std::wstring> items;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        const auto length = SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0);
        std::wstring text(std::size_t(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text.data()));
        text.resize(std::size_t(length));
        items.push_back(text);
    }
    return items;
}

TEST_F(WindowsVersionTest, DesktopListAndStylesAreThoseOfTheRunningWindows) {
    addBitmaps({"a.bmp"});
    for (const char* name : {"c.jpg", "D.JPG", "e.png", "f.gif", "g.txt"})
        writeFile(folder.file(name), "x");
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n");
    // Sorted by code unit: "(" comes before capitals and capitals before small letters, hence
    // "(なし)", then D.JPG, then the lower-case names; g.txt is never listed.
    const std::vector<std::wstring> everyKind{L"(なし)", L"D.JPG", L"a.bmp", L"c.jpg", L"e.png", L"f.gif"};
    const struct {
        const char* version;
        std::vector<std::wstring> entries; // sorted: the folder search's order is the file system's
        int styles;
    } cases[] = {
        {"winxp64", {L"(なし)", L"a.bmp"}, 3},
        {"win7", everyKind, 5},
        {"win10", everyKind, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The version is set before each start.
        runAs(c.version);
        Program program(folder, "");
        HWND window = program.waitForWindow("Tolmarin");
        ASSERT_NE(window, nullptr);
        HWND list = listBoxOfSize(window, 221, 173);
        ASSERT_NE(list, nullptr);
        std::vector<std::wstring> entries = listItems(list);
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, c.entries);
        HWND styles = Program::findControlByClass(window, L"ComboBox");
        ASSERT_NE(styles, nullptr);
        // The number of styles offered depends on the version: 3, 5 or 6.
        EXPECT_EQ(SendMessageW(styles, CB_GETCOUNT, 0, 0), c.styles);
        program.clickButton(window, "キャンセル");
        EXPECT_EQ(program.waitForExit(), 0u);
    }
}

TEST_F(WindowsVersionTest, FitIsOfferedAndWrittenAsSixAndZero) {
    runAs("win10");
    addBitmaps({"a.bmp"});
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("a.bmp"));
    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND styles = Program::findControlByClass(window, L"ComboBox");
    ASSERT_NE(styles, nullptr);
    wchar_t text[64] = {};
    // Index 3 must be the fit entry; selecting it must write WallpaperStyle 6 with TileWallpaper
    // 0.
    SendMessageW(styles, CB_GETLBTEXT, 3, LPARAM(text));
    EXPECT_EQ(std::wstring(text), wide("ページ幅に合わせる"));
    SendMessageW(styles, CB_SETCURSEL, 3, 0);
    program.clickButton(window, "OK");
    EXPECT_EQ(program.waitForExit(), 0u);
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle"), "6");
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"), "0");
}

TEST_F(WindowsVersionTest, UnattendedRunAppliesAJpegByItsOwnName) {
    runAs("win10");
    // A real JPEG built beside the tests; an empty read fails here rather than further on.
    const std::string photo = readFile(besideTests(L"sample-photo.jpg"));
    ASSERT_FALSE(photo.empty());
    writeFile(folder.file("x.jpg"), photo);
    writeFile(folder.file("y.jpg"), photo);
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("x.jpg"));

    EXPECT_EQ(runUnattended(folder), 0u);
    // The JPEG's own path goes into the registry.
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), at("y.jpg"));
}

// The pixels a control shows now: its top-left width x height, as 24-bit rows, top first.
Bitmap shownPixels(HWND control, int width, int height) {
    Bitmap shown;
    shown.setSize(width, height);
    // Read from the screen where the control lies: Wine draws another process's windows there, not in
    // a device context of the window that this process could read.
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A negative height makes the section top-down, so the first row of bits is the top row, as
    // scanLine(0) expects.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    // Makes sure the BitBlt has finished writing the section before its bits are read.
    GdiFlush();
    // DIB rows are padded to a multiple of 4 bytes: at a width of 121, the 363 bytes of a row
    // round up to 364, while at 208 the 624 bytes need no padding.
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    // Only width x 3 bytes of each row are copied, leaving the padding out.
    for (int y = 0; y < height; ++y)
        std::memcpy(shown.scanLine(y), static_cast<const char*>(bits) + stride * std::size_t(y),
                    std::size_t(width) * 3);
    // The old bitmap is selected back before the section is deleted, since a bitmap still selected
    // into a DC cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shown;
}

// The image control of this size, and the picture it must show: the system decoder's output fitted to it
// by our filter.
HWND imageOfSize(HWND window, int width, int height) {
    for (int i = 0;; ++i) {
        HWND image = Program::findControlByClass(window, L"TolmarinImage", i);
        if (!image) return nullptr;
        RECT r;
        GetClientRect(image, &r);
        // A client rectangle starts at 0, 0, so right and bottom are the width and height.
        if (r.right == width && r.bottom == height) return image;
    }
}

Bitmap decodedAndFitted(const std::string& path, int boxWidth, int boxHeight) {
    // The same decoding and fitting, run in the test process, give the pixels the preview must
    // show; loadFitted is given a callback that asks fitPreview what size a picture of width x
    // height takes in the box.
    win32::WicDecoder decoder;
    const std::unique_ptr<PictureSource> source = decoder.open(path, kMaxBitmapPixels);
    return loadFitted(*source,
                      [&](int width, int height) { return fitPreview(width, height, boxWidth, boxHeight); });
}

// True when the control shows exactly the bitmap at its top-left corner (polls while it paints); says
// where it does not.
bool showsExactly(HWND control, const Bitmap& expected) {
    std::string difference;
    // Up to 100 captures 50 ms apart, about 5 seconds, while the control paints; only the last
    // capture's first differing byte is reported.
    for (int i = 0; i < 100; ++i) {
        const Bitmap shown = shownPixels(control, expected.width(), expected.height());
        difference.clear();
        // The loops stop at the first differing byte and name its byte column and row.
        for (int y = 0; difference.empty() && y < expected.height(); ++y)
            for (int x = 0; difference.empty() && x < expected.width() * 3; ++x)
                if (shown.scanLine(y)[x] != expected.scanLine(y)[x])
                    difference = "byte " + std::to_string(x) + " of row " + std::to_string(y) + ": shown " +
                                 std::to_string(shown.scanLine(y)[x]) + ", expected " +
                                 std::to_string(expected.scanLine(y)[x]);
        if (difference.empty()) return true;
        std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << difference;
    return false;
}

TEST_F(WindowsVersionTest, JpegAndPngPreviewsAreTheDecodersPicturesFittedByOurFilter) {
    runAs("win10");
    writeFile(folder.file("photo.jpg"), readFile(besideTests(L"sample-photo.jpg")));
    writeFile(folder.file("leaf.png"), readFile(besideTests(L"sample-leaf.png")));
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n");
    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND list = listBoxOfSize(window, 221, 173);
    HWND box = imageOfSize(window, 208, 156);
    ASSERT_TRUE(list && box);
    for (const char* name : {"photo.jpg", "leaf.png"}) {
        SCOPED_TRACE(name);
        const Bitmap expected = decodedAndFitted(at(name), 208, 156);
        EXPECT_EQ(expected.width(), 207); // 1600x1200 and 640x400, both shrunk
        // Searched from the start of the list (-1); the file entries are expected from index 1 on.
        const auto index = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(wide(name).c_str()));
        ASSERT_GE(index, 1);
        selectEntry(list, int(index));
        // The control must show the expected bitmap byte for byte.
        EXPECT_TRUE(showsExactly(box, expected));
    }
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

// A JPEG of a few hundred bytes that declares 30000 x 30000 pixels: the frame and tables of a real
// photo, its scan cut to a few bytes, as a hostile or broken file may be.
std::string tinyJpegDeclaringAHugePicture() {
    std::string jpeg = readFile(besideTests(L"sample-photo.jpg"));
    // Offsets of the frame and scan markers; a file lacking either gives an empty result, which
    // the callers assert against.
    const std::size_t frame = jpeg.find("\xFF\xC0"), scan = jpeg.find("\xFF\xDA");
    if (frame == std::string::npos || scan == std::string::npos) return {};
    // The two bytes after the scan marker give the header length, high byte first, counting
    // themselves: bytes 0x00 and 0x0C would give 12.
    const std::size_t scanHeader =
        (std::size_t(std::uint8_t(jpeg[scan + 2])) << 8) | std::uint8_t(jpeg[scan + 3]);
    std::string tiny = jpeg.substr(0, scan + 2 + scanHeader) + std::string(32, '\0') + "\xFF\xD9";
    // Overwrites the two-byte height and width in the frame header, high byte first: 30000 is 117
    // * 256 + 48, so the bytes are 117 and 48.
    for (const std::size_t at : {frame + 5, frame + 7}) // height and width
        tiny[at] = char(30000 >> 8), tiny[at + 1] = char(30000 & 0xFF);
    return tiny;
}

// Picked in the list, the file is refused from its header with the usual message: the imaging
// component never decodes (nor the program holds) the gigabytes it declares.
TEST_F(WindowsVersionTest, ATinyJpegDeclaringAHugePictureIsRefusedFromItsHeader) {
    runAs("win10");
    const std::string tiny = tinyJpegDeclaringAHugePicture();
    ASSERT_GT(tiny.size(), 0u);
    // Under 2048 bytes, so the refusal cannot come from the file's size.
    ASSERT_LT(tiny.size(), 2048u);
    writeFile(folder.file("huge.jpg"), tiny);
    writeSettings("[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n");
    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND list = listBoxOfSize(window, 221, 173);
    ASSERT_NE(list, nullptr);
    const auto index = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"huge.jpg"));
    ASSERT_GE(index, 1);
    selectEntry(list, int(index));
    // The error box, not the window, which is captioned "Tolmarin" too.
    HWND box = nullptr;
    // Waits for a dialog-class window, because the main window has the same caption and a search
    // by title would find it.
    waitUntil([&] {
        return (box = program.findWindowWhere([](HWND w) { return hasClass(w, L"#32770"); })) != nullptr;
    });
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Program::text(box), wide("Tolmarin"));
    wchar_t message[256] = {};
    GetDlgItemTextW(box, 0xFFFF, message, int(std::size(message)));
    EXPECT_EQ(std::wstring(message), wide("画像が大きすぎます."));
    Program::click(Program::findControl(box, "OK"));
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.processId());
    ASSERT_NE(process, nullptr);
    PROCESS_MEMORY_COUNTERS memory{};
    EXPECT_TRUE(GetProcessMemoryInfo(process, &memory, sizeof memory));
    CloseHandle(process);
    // A peak working set under 256 MiB (256 << 20 bytes); 30000 x 30000 pixels at 3 bytes each
    // would take 2.7 billion bytes.
    EXPECT_LT(memory.PeakWorkingSetSize, SIZE_T(256) << 20);
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

// Run after run, "-a" over folders of broken files and one good picture each puts the good one in
// place, and so never a file the desktop, Messenger or the toolbar cannot show.
TEST_F(WindowsVersionTest, UnattendedRunsApplyOnlyPicturesTheTargetsCanShow) {
    runAs("win10");
    const std::string photo = readFile(besideTests(L"sample-photo.jpg"));
    ASSERT_FALSE(photo.empty());
    const std::string bitmap = bitmapBytes(8, 6, 10, 20, 30);
    // 3000 bytes of a fixed pattern, the same on every run.
    std::string noise(3000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    writeFile(folder.file("empty.jpg"), "");
    writeFile(folder.file("noise.png"), noise);
    // Half of a real JPEG: a valid start, cut short.
    writeFile(folder.file("half.jpg"), photo.substr(0, photo.size() / 2));
    writeFile(folder.file("huge.jpg"), tinyJpegDeclaringAHugePicture());
    // A bitmap missing its last 10 bytes.
    writeFile(folder.file("cut.bmp"), bitmap.substr(0, bitmap.size() - 10));
    writeFile(folder.file("good.bmp"), bitmap);
    const auto msgr = folder.path() / L"msgr", gifs = folder.path() / L"gifs", bars = folder.path() / L"tb";
    for (const auto& made : {msgr, gifs, bars})
        CreateDirectoryW(made.c_str(), nullptr);
    writeFile(msgr / L"lvback.gif", gifBytes("old"));
    const std::string goodGif = gifBytes("good");
    // A GIF missing only its last byte.
    writeFile(gifs / L"cut.gif", goodGif.substr(0, goodGif.size() - 1));
    writeFile(gifs / L"bitmap.gif", bitmap);
    writeFile(gifs / L"empty.gif", "");
    writeFile(gifs / L"good.gif", goodGif);
    // u.bmpx holds a good bitmap, yet each run is expected to leave the toolbar on t.bmp.
    writeFile(bars / L"u.bmpx", bitmap); // found by "*.bmp" through its short name
    // JPEG data under a bitmap name.
    writeFile(bars / L"photo.bmp", photo);
    writeFile(bars / L"t.bmp", bitmap);
    writeRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap", "");
    writeSettings("[Path]\r\nMessengerPath=" + at("msgr") + "\r\nDesktopFileDir=" + folder.ansi() +
                  "\r\nMessengerFileDir=" + at("gifs") + "\r\nIEToolbarFileDir=" + at("tb") +
                  "\r\n[ChangePermission]\r\nDesktop=1\r\nMessenger=1\r\nIEToolbar=1\r\n");
    // Five runs: with one picture per target that it can show, every run must choose that picture
    // again, even though it is already in use after the first run.
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(runUnattended(folder), 0u);
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), at("good.bmp"));
        EXPECT_EQ(readFile(msgr / L"lvback.gif"), goodGif);
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kToolbarKey, "BackBitmap"), at("tb\\t.bmp"));
    }
}

TEST_F(WindowsVersionTest, MessengerPageShowsTheSelectedGifsAndClearsForNoChange) {
    runAs("win10");
    writeFile(folder.file("blue.gif"), readFile(besideTests(L"msgr-blue.gif")));
    writeFile(folder.file("logo.gif"), readFile(besideTests(L"msgr-logo.gif")));
    // Tab=1 opens on the Messenger page.
    writeSettings("[MainWindow]\r\nTab=1\r\n[Path]\r\nMessengerFileDir=" + folder.ansi() + "\r\n");
    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND lvback = listBoxOfSize(window, 149, 169), logo = listBoxOfSize(window, 149, 141);
    HWND lvbackBox = imageOfSize(window, 121, 141), logoBox = imageOfSize(window, 121, 41);
    ASSERT_TRUE(lvback && logo && lvbackBox && logoBox);
    // The system decodes GIF pictures here: no note that it does not.
    HWND note = Program::findControl(window, "表示未対応です");
    EXPECT_TRUE(note == nullptr || !IsWindowVisible(note));
    // Given time to paint, the box is captured before any selection, as the look it must return to
    // when the selection is cleared.
    std::this_thread::sleep_for(300ms);
    const Bitmap empty = shownPixels(lvbackBox, 121, 141);

    const struct {
        HWND list, box;
        const char* name;
        int boxHeight;
    } cases[] = {{lvback, lvbackBox, "blue.gif", 141}, {logo, logoBox, "logo.gif", 41}};
    // Each list previews into its own box; the logo box is 41 pixels high, the other 141.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap expected = decodedAndFitted(at(c.name), 121, c.boxHeight);
        const auto index = SendMessageW(c.list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(wide(c.name).c_str()));
        ASSERT_GE(index, 1);
        selectEntry(c.list, int(index));
        EXPECT_TRUE(showsExactly(c.box, expected));
    }
    // "(変更しない)" clears the box: it shows what it showed before any selection.
    selectEntry(lvback, 0);
    EXPECT_TRUE(showsExactly(lvbackBox, empty));
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

// The program kept in a folder no code page spells whole: its settings are read and written there (the
// folder stored by its short names, shown by its long ones), its pictures listed and applied by their
// own names, and nothing written anywhere else.
TEST_F(ProgramTest, TheProgramInAFolderNoCodePageSpells) {
    // A folder name with ë and U+2615, which no single code page spells whole.
    const auto home = folder.path() / L"Zo\u00eb-\u2615";
    ASSERT_TRUE(CreateDirectoryW(home.c_str(), nullptr));
    const auto picture = home / L"\u30b5\u30f3\u30d7\u30eb-\u2615.bmp"; // サンプル-☕.bmp
    writeFile(picture, bitmapBytes(8, 6, 10, 20, 30));
    // Only the permission is set; the wallpaper check below shows the picture is found in the
    // program's own folder.
    writeFile(home / L"tolmarin.ini", "[ChangePermission]\r\nDesktop=1\r\n");
    {
        // Started in the new folder, so the settings file read and written is the one there.
        Program program(home, "-a");
        EXPECT_EQ(program.waitForExit(), 0u);
    }
    EXPECT_EQ(readRegistryWide(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), picture.wstring());
    const std::string saved = readFile(home / L"tolmarin.ini");
    EXPECT_NE(saved.find("[MainWindow]\r\n"), std::string::npos) << saved;
    // No question mark anywhere in the file, so the folder is kept by names that survive the code
    // page.
    EXPECT_EQ(saved.find('?'), std::string::npos) << saved;
    std::vector<std::wstring> entries;
    // Afterwards the scratch folder holds only the program's folder: nothing was written beside
    // it.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        entries.push_back(entry.path().filename().wstring());
    EXPECT_EQ(entries, std::vector<std::wstring>{home.filename().wstring()});

    // Read back: the folder by the name the user knows, the picture in use by its own name.
    Program program(home, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND list = listBoxOfSize(window, 221, 173);
    ASSERT_NE(list, nullptr);
    // Two entries: index 0 and the picture, which is selected because it is the wallpaper in use.
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(listItem(list, 1), picture.filename().wstring());
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    HWND edit = Program::findControlByClass(window, L"Edit");
    ASSERT_NE(edit, nullptr);
    // The folder edit shows the long wide path, not the form stored in the file.
    EXPECT_EQ(Program::text(edit), home.wstring());
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

// Every text of the window reads back as written, on a system of any code page; a folder typed on the
// options page is that very folder ("café", not the "cafe" beside it); its picture is listed, previewed
// and applied by its own name.
TEST_F(ProgramTest, TextsAndTypedFoldersAreExact) {
    // café and cafe both exist, so a lossy conversion of the typed folder would land on the other
    // one and list other.bmp.
    const auto cafe = folder.path() / L"caf\u00e9", lookAlike = folder.path() / L"cafe";
    CreateDirectoryW(cafe.c_str(), nullptr);
    CreateDirectoryW(lookAlike.c_str(), nullptr);
    const auto picture = cafe / L"\u30b5\u30f3\u30d7\u30eb-\u2615.bmp";
    writeFile(picture, bitmapBytes(8, 6, 10, 20, 30));
    writeFile(lookAlike / L"other.bmp", bitmapBytes(8, 6, 40, 50, 60));
    writeSettings("[MainWindow]\r\nTab=3\r\n[Path]\r\nDesktopFileDir=" + folder.ansi() +
                  "\r\n[ChangePermission]\r\nDesktop=1\r\n");

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND tabs = Program::findControlByClass(window, WC_TABCONTROLW);
    ASSERT_NE(tabs, nullptr);
    // Each caption must be found exactly as written, Japanese included.
    for (const char* caption : {"OK", "キャンセル", "適用(&A)", "参照(&B)", "変更許可(&P)",
                                "デスクトップの壁紙画像のデフォルトフォルダ(&D)", "表示(&D)"})
        EXPECT_NE(Program::findControl(window, caption), nullptr) << caption;
    HWND style = Program::findControlByClass(window, L"ComboBox");
    ASSERT_NE(style, nullptr);
    // The first three styles, read back in wide form; CB_GETLBTEXT returns the length, which trims
    // the buffer.
    for (int i = 0; i < 3; ++i) {
        std::wstring text(64, L'\0');
        text.resize(std::size_t(SendMessageW(style, CB_GETLBTEXT, i, LPARAM(text.data()))));
        EXPECT_EQ(text, wide(std::vector<std::string>{"中央", "並べて", "拡大"}[std::size_t(i)]));
    }

    // A folder that does not exist ("cafè") is refused in the program's own words.
    HWND edit = Program::findControlByClass(window, L"Edit");
    ASSERT_NE(edit, nullptr);
    // cafè does not exist, while café and cafe do.
    const std::wstring missing = folder.path().wstring() + L"\\caf\u00e8";
    SendMessageW(edit, WM_SETTEXT, 0, LPARAM(missing.c_str()));
    // The left-arrow key asks to leave the options page; the missing folder stops it.
    PostMessageW(tabs, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(program.answerDialog("警告", "OK"),
              wide("デスクトップに指定されたディレクトリは存在しません。"));

    // With café typed, the page is left for page 2, and two more presses reach page 0, where the
    // desktop list is.
    SendMessageW(edit, WM_SETTEXT, 0, LPARAM(cafe.wstring().c_str()));
    PostMessageW(tabs, WM_KEYDOWN, VK_LEFT, 0);
    waitUntil([&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 2; });
    PostMessageW(tabs, WM_KEYDOWN, VK_LEFT, 0);
    PostMessageW(tabs, WM_KEYDOWN, VK_LEFT, 0);
    waitUntil([&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 0; });
    HWND list = listBoxOfSize(window, 221, 173);
    ASSERT_NE(list, nullptr);
    // Only the picture from café after index 0, and not other.bmp from cafe.
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(listItem(list, 0), wide("(なし)"));
    EXPECT_EQ(listItem(list, 1), picture.filename().wstring());
    selectEntry(list, 1);
    // Previewed: the picture fits the box, so it shows as it is, every one of its 8 x 6 pixels.
    HWND image = imageOfSize(window, 208, 156);
    ASSERT_NE(image, nullptr);
    const auto pictureShown = [&] {
        const Bitmap shown = shownPixels(image, 208, 156);
        int count = 0;
        // Counts pixels whose three bytes are 10, 20 and 30 in scan-line order: the 8 x 6 picture
        // shown unscaled gives exactly 48, and scaling it would change the count.
        for (int y = 0; y < 156; ++y)
            for (int x = 0; x < 208; ++x)
                count += shown.scanLine(y)[3 * x] == 10 && shown.scanLine(y)[3 * x + 1] == 20 &&
                         shown.scanLine(y)[3 * x + 2] == 30;
        return count;
    };
    waitUntil([&] { return pictureShown() == 48; });
    EXPECT_EQ(pictureShown(), 48);
    program.clickButton(window, "適用(&A)");
    waitUntil(
        [&] { return readRegistryWide(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper") == picture.wstring(); });
    EXPECT_EQ(readRegistryWide(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), picture.wstring());
    // OK ends the program after the picture has been applied.
    program.clickButton(window, "OK");
    EXPECT_EQ(program.waitForExit(), 0u);
}

// Unattended runs that overlap, as scheduled runs do, each copying a Messenger picture whose file is hours
// old: a copy takes its source's times, and no run may take another run's temporary file for a leftover.
TEST_F(ProgramTest, OverlappingUnattendedRunsWithOldPicturesAllSucceed) {
    const auto install = folder.path() / L"msgr";
    const auto gifs = folder.path() / L"gifs";
    CreateDirectoryW(install.c_str(), nullptr);
    CreateDirectoryW(gifs.c_str(), nullptr);
    writeFile(install / L"lvback.gif", "old lvback");
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts 100-nanosecond ticks, so three hours is 3 * 3600 * 10,000,000 =
    // 108,000,000,000 ticks taken off now.
    ULARGE_INTEGER then{{now.dwLowDateTime, now.dwHighDateTime}};
    then.QuadPart -= 3ull * 3600 * 10'000'000;
    const FILETIME old{then.LowPart, then.HighPart};
    for (const wchar_t* name : {L"x.gif", L"y.gif", L"z.gif"}) {
        // Each GIF carries 256 KiB of one repeated letter, its own first letter, so the three
        // files differ.
        writeFile(gifs / name, gifBytes(std::string(256 * 1024, char(name[0]))));
        // Opened with FILE_WRITE_ATTRIBUTES only, which SetFileTime needs; the creation, access
        // and write times all go three hours back.
        HANDLE file =
            CreateFileW((gifs / name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        SetFileTime(file, &old, &old, &old);
        CloseHandle(file);
    }
    writeSettings("[Path]\r\nMessengerPath=" + at("msgr") + "\r\nMessengerFileDir=" + at("gifs") +
                  "\r\n[ChangePermission]\r\nMessenger=1\r\n");
    // Three rounds of four runs started together, each given 60 seconds to end with 0.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<Program>> runs;
        for (int i = 0; i < 4; ++i)
            runs.push_back(std::make_unique<Program>(folder, "-a"));
        for (const auto& run : runs)
            EXPECT_EQ(run->waitForExit(std::chrono::seconds(60)), 0u) << "round " << round;
    }
    std::vector<std::wstring> left;
    for (const auto& entry : std::filesystem::directory_iterator(install))
        left.push_back(entry.path().filename().wstring());
    // Only lvback.gif remains: no run left a temporary file behind.
    EXPECT_EQ(left, std::vector<std::wstring>{L"lvback.gif"});
    const std::string copied = readFile(install / L"lvback.gif");
    // The final file is whole: one of the three sources byte for byte, whichever run copied last.
    EXPECT_TRUE(copied == readFile(gifs / L"x.gif") || copied == readFile(gifs / L"y.gif") ||
                copied == readFile(gifs / L"z.gif"));
}

} // namespace
} // namespace tolmarin::e2e
