// A picture per monitor, end to end: the real program against our stand-in for the shell's desktop
// wallpaper object (tests/standin), with pretend monitors kept in a file of the scratch folder.
#include "e2e/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

namespace tolmarin::e2e {
namespace {

using namespace std::chrono_literals;

// The user's desktop key: the fixture's guard saves its three wallpaper values, SetUp blanks them,
// and the single-desktop test reads Wallpaper back from it.
const std::string kDesktopKey = "Control Panel\\Desktop";
const std::string kStandInKey = "Software\\Classes\\CLSID\\{C2CF3110-460E-4FC1-B9D0-8A1C0C9CC4BD}";

// Resolves a file in the folder of the running test program, cutting the buffer at the length
// GetModuleFileNameW returns so no trailing zeros enter the path.
std::filesystem::path besideTests(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    return std::filesystem::path(std::wstring(buffer, n)).parent_path() / name;
}

// The stand-in's files: one line a monitor or a call.
std::vector<std::string> fileLines(const std::filesystem::path& path) {
    std::vector<std::string> found;
    // A missing file reads as no lines, so pictures() and calls() are empty before anything has
    // been written there.
    const std::string text = std::filesystem::exists(path) ? readFile(path) : std::string();
    // Only lines ending in '\n' are taken: "a\nb" yields just "a".
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        found.push_back(text.substr(start, end - start));
    return found;
}

// One monitor as attach writes it: device id, desktop rectangle, its current picture path (ANSI,
// empty for none) and refuses, written as "refuse" instead of "ok".
struct PretendMonitor {
    std::string id;
    RECT rect;
    std::string picture;
    bool refuses = false;
};

// The stand-in registered as the machine's desktop wallpaper object for the test's length (Wine's COM
// reads the machine's classes), its monitors in the scratch folder.
class MonitorsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so these values are saved before SetUp changes them
    // and put back only when the guards are destroyed, after TearDown.
    RegistryGuard desktop{HKEY_CURRENT_USER, kDesktopKey, {"Wallpaper", "WallpaperStyle", "TileWallpaper"}};
    // The system the prefix reports; Windows 10 unless a test says otherwise.
    RegistryGuard wine{HKEY_CURRENT_USER, "Software\\Wine", {"Version"}};
    ScratchFolder folder;
    // The file named by TOLMARIN_TEST_MONITORS; the recorded calls are read from the same path
    // plus ".log".
    std::filesystem::path state = folder.file("monitors.txt");

    void SetUp() override {
        // Style 0, tile 0 and an empty Wallpaper give each test the same starting desktop before
        // any program runs.
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", "0");
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", "0");
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", "");
        // The reported system is set before a program starts; the single-desktop test shows win7
        // leading to the one desktop.
        runAs("win10");
        const std::string server = besideTests(L"desktop-wallpaper-standin.dll").string();
        writeRegistryText(HKEY_LOCAL_MACHINE, kStandInKey + "\\InprocServer32", "", server);
        writeRegistryText(HKEY_LOCAL_MACHINE, kStandInKey + "\\InprocServer32", "ThreadingModel",
                          "Apartment");
        // Set in the test process before any test body constructs a Program.
        SetEnvironmentVariableW(L"TOLMARIN_TEST_MONITORS", state.wstring().c_str());
    }
    void TearDown() override {
        // Only the machine key and the variable are removed here; the user's values are left to
        // the guards.
        SetEnvironmentVariableW(L"TOLMARIN_TEST_MONITORS", nullptr);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kStandInKey.c_str());
    }

    static void runAs(const char* version) {
        writeRegistryText(HKEY_CURRENT_USER, "Software\\Wine", "Version", version);
    }
    // The ANSI path of a file in the scratch folder, in the form the tests expect in stored
    // pictures and logged calls, e.g. folder.ansi() + "\\a.bmp".
    std::string at(const std::string& name) const { return folder.ansi() + "\\" + name; }
    void addBitmaps(std::initializer_list<const char*> names) {
        // shade starts at 10 and rises 40 before each use, so the red channel is 50, 90, 130 and
        // 170 for the first four names and each 8 x 6 bitmap has bytes of its own.
        int shade = 10;
        for (const char* name : names)
            writeFile(folder.file(name),
                      bitmapBytes(8, 6, 200, 120, static_cast<unsigned char>(shade += 40)));
    }
    void permitDesktop() {
        // Overwrites tolmarin.ini with the scratch folder as the desktop picture folder and
        // desktop changes permitted.
        writeFile(folder.file("tolmarin.ini"),
                  "[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n[ChangePermission]\r\nDesktop=1\r\n");
    }

    // Main monitor 1920 x 1080, a 1280 x 1024 one to its right and a 1024 x 768 one to its left.
    static std::vector<PretendMonitor> threeMonitors() {
        // Listed in this order, they are expected as 1, 2 and 3 in the program's monitor choice,
        // the first marked as the main one.
        return {{"\\\\?\\DISPLAY#A#1", {0, 0, 1920, 1080}, ""},
                {"\\\\?\\DISPLAY#B#2", {1920, 0, 3200, 1024}, ""},
                {"\\\\?\\DISPLAY#C#3", {-1024, 0, 0, 768}, ""}};
    }
    void attach(const std::vector<PretendMonitor>& monitors) {
        // One tab-separated line a monitor: id, left, top, right, bottom, refuse or ok, picture;
        // the second monitor gives DISPLAY#B#2, 1920, 0, 3200, 1024, ok and an empty picture.
        std::string text;
        for (const PretendMonitor& m : monitors)
            text += m.id + "\t" + std::to_string(m.rect.left) + "\t" + std::to_string(m.rect.top) + "\t" +
                    std::to_string(m.rect.right) + "\t" + std::to_string(m.rect.bottom) + "\t" +
                    (m.refuses ? "refuse" : "ok") + "\t" + m.picture + "\n";
        // The file is replaced whole, so any picture recorded earlier is lost unless the caller
        // copies it into the monitors given.
        writeFile(state, text);
    }
    // Each monitor's picture as the stand-in keeps it.
    std::map<std::string, std::string> pictures() const {
        std::map<std::string, std::string> shown;
        for (const std::string& line : fileLines(state)) {
            // The id is the text before the first tab and the picture the text after the last;
            // lines without a tab are skipped.
            const std::size_t first = line.find('\t'), last = line.rfind('\t');
            if (first != std::string::npos) shown[line.substr(0, first)] = line.substr(last + 1);
        }
        return shown;
    }
    std::vector<std::string> calls() const { return fileLines(state.string() + ".log"); }
    std::vector<std::string> sets() const {
        std::vector<std::string> found;
        // rfind(prefix, 0) == 0 tests for the prefix at the start; any other call in the log is
        // ignored.
        for (const std::string& call : calls())
            if (call.rfind("SetWallpaper", 0) == 0 || call.rfind("SetPosition", 0) == 0)
                found.push_back(call);
        return found;
    }
    // Removing the log lets the next sets() or calls() show only what later runs recorded.
    void clearCalls() const { std::filesystem::remove(state.string() + ".log"); }

    std::optional<DWORD> runUnattended() const {
        // The -a run has no window to answer; nullopt from waitForExit means it did not end within
        // 20 s.
        Program program(folder, "-a");
        return program.waitForExit(20s);
    }
};

std::vector<std::wstring> comboItems(HWND box) {
    std::vector<std::wstring> items;
    const auto count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        // Each item is read into a buffer one wider than its reported length for the terminating
        // NUL, which is then cut off.
        std::wstring text(std::size_t(SendMessageW(box, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        SendMessageW(box, CB_GETLBTEXT, WPARAM(i), LPARAM(text.data()));
        text.resize(text.size() - 1);
        items.push_back(text);
    }
    return items;
}

// The monitor choice: the combo box whose first item is "すべてのモニター".
HWND monitorChoice(HWND window) {
    // Tries the window's combo boxes in order; null once findControlByClass runs out of them.
    for (int i = 0;; ++i) {
        HWND box = Program::findControlByClass(window, L"ComboBox", i);
        if (!box) return nullptr;
        const auto items = comboItems(box);
        if (!items.empty() && items[0] == wide("すべてのモニター")) return box;
    }
}

// The first list box of the window is taken as the desktop picture list.
HWND desktopList(HWND window) { return Program::findControlByClass(window, L"ListBox", 0); }

std::wstring selectedEntry(HWND list) {
    const auto index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (index < 0) return L"<none>";
    std::wstring text(std::size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0)) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(index), LPARAM(text.data()));
    text.resize(text.size() - 1);
    return text;
}

// A choice or a click as the user makes it: the selection, then the notification to the parent, sent so
// that the program has acted on it when the call returns.
void choose(HWND box, int index) {
    // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the notification a user's choice would
    // cause is sent explicitly.
    SendMessageW(box, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE), LPARAM(box));
}
void selectEntry(HWND list, const std::string& entry) {
    // LB_FINDSTRINGEXACT from -1 searches the whole list; a name not found gives LB_ERR, which as
    // an index clears the selection.
    SendMessageW(list, LB_SETCURSEL,
                 WPARAM(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(wide(entry).c_str()))), 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), LPARAM(list));
}

TEST_F(MonitorsTest, ThePageOffersEachMonitorAndApplySetsOnlyThoseChanged) {
    addBitmaps({"a.bmp", "b.bmp", "c.bmp"});
    permitDesktop();
    auto monitors = threeMonitors();
    monitors[0].picture = at("a.bmp");
    monitors[1].picture = at("b.bmp");
    // Monitors 1 and 2 show a.bmp and b.bmp, monitor 3 nothing.
    attach(monitors);

    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    HWND box = monitorChoice(window), list = desktopList(window);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(comboItems(box),
              (std::vector<std::wstring>{wide("すべてのモニター"), wide("1: 1920 x 1080 (メイン)"),
                                         wide("2: 1280 x 1024"), wide("3: 1024 x 768")}));
    EXPECT_EQ(selectedEntry(list), L"<none>"); // the monitors show different pictures

    // Each monitor's picture is selected when it is chosen; monitor 2 gets c.bmp, monitor 3 a.bmp.
    choose(box, 2);
    waitUntil([&] { return selectedEntry(list) == L"b.bmp"; });
    EXPECT_EQ(selectedEntry(list), L"b.bmp");
    // c.bmp picked for monitor 2 must still be selected after switching to monitor 3 and back,
    // checked below.
    selectEntry(list, "c.bmp");
    choose(box, 3);
    // (なし) is the entry for monitor 3, whose picture is empty.
    waitUntil([&] { return selectedEntry(list) == wide("(なし)"); });
    EXPECT_EQ(selectedEntry(list), wide("(なし)"));
    selectEntry(list, "a.bmp");
    choose(box, 2);
    waitUntil([&] { return selectedEntry(list) == L"c.bmp"; });
    EXPECT_EQ(selectedEntry(list), L"c.bmp"); // what was picked, not yet applied
    // Cleared so sets() holds only the calls made when OK is pressed.
    clearCalls();
    program.clickButton(window, "OK");
    EXPECT_EQ(program.waitForExit(), 0u);

    // Monitor 1 is unchanged and gets no call; the changed ones follow in monitor order and a
    // single SetPosition 0 ends the list.
    EXPECT_EQ(sets(), (std::vector<std::string>{"SetWallpaper " + monitors[1].id + " " + at("c.bmp"),
                                                "SetWallpaper " + monitors[2].id + " " + at("a.bmp"),
                                                "SetPosition 0"}));
    EXPECT_EQ(pictures()[monitors[0].id], at("a.bmp"));
    EXPECT_EQ(pictures()[monitors[1].id], at("c.bmp"));
    EXPECT_EQ(pictures()[monitors[2].id], at("a.bmp"));
    // The registry's one wallpaper is left to the system.
    EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), "");

    // The next start reads back what was set: monitor 2 shows c.bmp.
    Program again(folder, "");
    window = again.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    // The new program's window and controls are found afresh; the old handles belonged to the
    // ended process.
    box = monitorChoice(window), list = desktopList(window);
    choose(box, 2);
    waitUntil([&] { return selectedEntry(list) == L"c.bmp"; });
    EXPECT_EQ(selectedEntry(list), L"c.bmp");
    // A picture for all monitors is one call.
    choose(box, 0);
    // b.bmp picked while all monitors are chosen.
    selectEntry(list, "b.bmp");
    clearCalls();
    again.clickButton(window, "OK");
    EXPECT_EQ(again.waitForExit(), 0u);
    EXPECT_EQ(sets(), (std::vector<std::string>{"SetWallpaper all " + at("b.bmp"), "SetPosition 0"}));
}

// The conversion page makes a bitmap of one monitor's size: the main one's at first, any other's chosen.
TEST_F(MonitorsTest, TheConversionPageFillsTheChosenMonitorsSize) {
    addBitmaps({"a.bmp"});
    // The settings start the window with Tab=4 and name the picture folder, but give no desktop
    // permission; the test ends by cancelling.
    writeFile(folder.file("tolmarin.ini"),
              "[MainWindow]\r\nTab=4\r\n[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n");
    attach(threeMonitors());
    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    // The page's second and third edits: width and height.
    HWND page = Program::findControl(window, "画像変換");
    ASSERT_NE(page, nullptr);
    HWND width = Program::findControlByClass(page, L"Edit", 1),
         height = Program::findControlByClass(page, L"Edit", 2);
    HWND box = nullptr;
    // Every combo box is tried and the last whose first item is the main monitor is kept; this box
    // has no all-monitors entry, hence three items.
    for (int i = 0; HWND candidate = Program::findControlByClass(window, L"ComboBox", i); ++i) {
        const auto items = comboItems(candidate);
        if (!items.empty() && items[0] == wide("1: 1920 x 1080 (メイン)")) box = candidate;
    }
    ASSERT_NE(box, nullptr) << "no monitor choice on the conversion page";
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(comboItems(box).size(), 3u);
    EXPECT_EQ(Program::text(width), L"1920");
    EXPECT_EQ(Program::text(height), L"1080");
    // Index 2 is monitor 3, whose 1024 x 768 must fill both edits.
    choose(box, 2);
    waitUntil([&] { return Program::text(width) == L"1024"; });
    EXPECT_EQ(Program::text(width), L"1024");
    EXPECT_EQ(Program::text(height), L"768");
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

TEST_F(MonitorsTest, AMonitorThatCannotBeSetIsNamedAndTheOthersAreSet) {
    addBitmaps({"a.bmp", "b.bmp", "c.bmp"});
    permitDesktop();
    auto monitors = threeMonitors();
    // Monitor 2 refuses and every monitor already shows a.bmp, so the run must pick other pictures
    // and monitor 2 keeps a.bmp.
    monitors[1].refuses = true;
    for (auto& m : monitors)
        m.picture = at("a.bmp");
    attach(monitors);

    Program program(folder, "-a");
    // The warning is answered with OK, then its countdown line is stripped before comparing the
    // message.
    const std::wstring text = messageOfSelfClosingBox(program.answerDialog("警告", "OK"));
    EXPECT_EQ(text, wide("モニター 2 (1280 x 1024)のデスクトップの壁紙設定ができませんでした。"));
    // The run ends with code 3 rather than 0 after this refusal.
    EXPECT_EQ(program.waitForExit(), 3u);
    EXPECT_NE(pictures()[monitors[0].id], at("a.bmp"));
    EXPECT_EQ(pictures()[monitors[1].id], at("a.bmp"));
    EXPECT_NE(pictures()[monitors[2].id], at("a.bmp"));
}

TEST_F(MonitorsTest, UnattendedRunsChangeEveryMonitorToPicturesOfTheirOwnAsMonitorsComeAndGo) {
    addBitmaps({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
    permitDesktop();
    auto monitors = threeMonitors();
    attach(monitors);
    std::map<std::string, std::string> before = pictures();
    // Twenty runs, each of which must give every monitor a new, non-empty picture, the three
    // different from each other; four bitmaps leave each run a choice.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        if (run == 10) {
            // Undocked: monitor 2 is gone and is not set; a new one comes and is.
            auto now = monitors;
            for (std::size_t m = 0; m < now.size(); ++m)
                now[m].picture = before[now[m].id];
            // Index 1 is DISPLAY#B#2; the new monitor 4 starts with no picture.
            now.erase(now.begin() + 1);
            now.push_back({"\\\\?\\DISPLAY#D#4", {3200, 0, 4000, 600}, ""});
            attach(now);
            before = pictures();
            // Cleared so the check after the loop sees only calls from run 10 on.
            clearCalls();
        }
        ASSERT_EQ(runUnattended(), std::optional<DWORD>(0));
        const std::map<std::string, std::string> after = pictures();
        std::set<std::string> distinct;
        for (const auto& [id, picture] : after) {
            EXPECT_NE(picture, before[id]) << id;
            EXPECT_NE(picture, "") << id;
            distinct.insert(picture);
        }
        // Three distinct pictures a run, as there are three monitors both before and after the
        // change.
        EXPECT_EQ(distinct.size(), 3u);
        before = after;
    }
    for (const std::string& call : calls())
        EXPECT_EQ(call.find("DISPLAY#B#2 "), std::string::npos) << call;
}

TEST_F(MonitorsTest, OnePictureOnAllMonitorsWhenTheSettingsFileAsks) {
    addBitmaps({"a.bmp", "b.bmp", "c.bmp"});
    writeFile(folder.file("tolmarin.ini"),
              "[Path]\r\nDesktopFileDir=" + folder.ansi() +
                  "\r\n[Option]\r\nSamePictureOnAllMonitors=1\r\n[ChangePermission]\r\nDesktop=1\r\n");
    auto monitors = threeMonitors();
    for (auto& m : monitors)
        m.picture = at("b.bmp");
    attach(monitors);
    for (int run = 0; run < 3; ++run) {
        clearCalls();
        ASSERT_EQ(runUnattended(), std::optional<DWORD>(0));
        const auto set = sets();
        // Exactly one SetWallpaper for all monitors and one SetPosition each run.
        ASSERT_EQ(set.size(), 2u);
        EXPECT_EQ(set[0].rfind("SetWallpaper all ", 0), 0u);
        // The picture is the rest of the line after the prefix.
        const std::string picture = set[0].substr(std::string("SetWallpaper all ").size());
        for (const auto& [id, shown] : pictures())
            EXPECT_EQ(shown, picture);
    }
}

// One monitor, or a system before Windows 8: the one desktop as always, through the registry's wallpaper.
TEST_F(MonitorsTest, OneMonitorOrWindows7IsTheOneDesktop) {
    addBitmaps({"a.bmp", "b.bmp", "c.bmp"});
    permitDesktop();
    for (const char* version : {"win10", "win7"}) {
        SCOPED_TRACE(version);
        runAs(version);
        auto monitors = threeMonitors();
        // win10 with the list cut to the main monitor, then win7 with all three: both must behave
        // as one desktop.
        if (version == std::string("win10")) monitors.resize(1);
        attach(monitors);
        clearCalls();
        // The registry's Wallpaper is what the list preselects when there is one desktop.
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", at("a.bmp"));
        Program program(folder, "");
        HWND window = program.waitForWindow("Tolmarin");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(monitorChoice(window), nullptr);
        // The box at index 1, if there is one, must not be shown.
        HWND box = Program::findControlByClass(window, L"ComboBox", 1);
        EXPECT_TRUE(box == nullptr || !IsWindowVisible(box));
        EXPECT_EQ(selectedEntry(desktopList(window)), L"a.bmp");
        selectEntry(desktopList(window), "c.bmp");
        program.clickButton(window, "OK");
        EXPECT_EQ(program.waitForExit(), 0u);
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), at("c.bmp"));
        EXPECT_EQ(sets(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace tolmarin::e2e
