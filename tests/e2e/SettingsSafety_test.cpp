// The user's settings file under the conditions that used to lose it: a file another program holds at
// start, several unattended runs at once on one program folder, and files written on a system of another
// code page or by a Unicode editor.
#include "e2e/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace tolmarin::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kDesktopKey = "Control Panel\\Desktop";

class SettingsSafetyTest : public ::testing::Test {
protected:
    RegistryGuard desktop{HKEY_CURRENT_USER, kDesktopKey, {"Wallpaper", "WallpaperStyle", "TileWallpaper"}};
    ScratchFolder folder;

    void SetUp() override {
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", "0");
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", "0");
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", "");
    }
    std::filesystem::path ini() const { return folder.file("tolmarin.ini"); }

    // Holds the settings file open as a backup tool or a scanner would, sharing nothing.
    HANDLE lockSettings() const {
        return CreateFileW(ini().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
};

TEST_F(SettingsSafetyTest, AFileThatCannotBeReadAtStartIsLeftByteForByte) {
    const std::string mine = "[Path]\r\nDesktopFileDir=D:\\walls\r\n; mine\r\n[Mine]\r\nKeep=1\r\n";
    writeFile(ini(), mine);
    HANDLE lock = lockSettings();
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    Program program(folder, "");
    const std::wstring message = program.answerDialog("Tolmarin", "OK");
    // The system's reason follows the text: a file in use, not a damaged one.
    EXPECT_NE(message.find(wide("は開けません: ")), std::wstring::npos) << message.size();
    // The box adds no period after the number that closes the reason, as after any text that ends below
    // the period's code.
    EXPECT_TRUE(message.ends_with(L"(32)")) << message.size();
    CloseHandle(lock);
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
    EXPECT_EQ(readFile(ini()), mine);
}

// A whole file as the program writes it, with the given bytes as the desktop folder and a line of the
// user's own: closing the window without a change, or an unattended run, gives it back byte for byte.
std::string settingsText(const std::string& desk) {
    return "[MainWindow]\r\nLeft=100\r\nTop=80\r\nTab=0\r\n\r\n"
           "[Path]\r\nMessengerPath=C:\\m\r\nDesktopFileDir=" +
           desk +
           "\r\nMessengerFileDir=C:\\m\r\nIEToolbarFileDir=C:\\t\r\n\r\n"
           "[Option]\r\nSaveWallpaper=1\r\n\r\n"
           "[ChangePermission]\r\nDesktop=0\r\nMessenger=0\r\nIEToolbar=0\r\n\r\n"
           "[Mine]\r\nNote=" +
           desk + "\r\n\r\n";
}

std::string utf16File(const std::string& utf8Text) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t unit : wide(utf8Text)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Under the Japanese code page: a file from an English Windows ("café" as the byte E9, which starts a
// double-byte character here), one Notepad saved as UTF-8 with its mark, and one in UTF-16. (Under an
// English code page, run by english-code-page.sh, the first is that system's own text.)
TEST_F(SettingsSafetyTest, FilesOfOtherCodePagesAndUnicodeEditorsComeBackByteForByte) {
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"code page 1252", settingsText("C:\\caf\xE9")},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + settingsText("D:\\画像")},
        {"UTF-16", utf16File(settingsText("D:\\画像-☕"))},
    };
    for (const auto& file : files) {
        for (const char* close : {"キャンセル", "OK", "-a"}) {
            SCOPED_TRACE(std::string(file.what) + ", " + close);
            writeFile(ini(), file.bytes);
            const bool unattended = std::string(close) == "-a";
            Program program(folder, unattended ? "-a" : "");
            if (!unattended) {
                HWND window = program.waitForWindow("Tolmarin");
                ASSERT_NE(window, nullptr);
                program.clickButton(window, close);
            }
            EXPECT_EQ(program.waitForExit(), 0u);
            EXPECT_EQ(readFile(ini()), file.bytes);
        }
    }
}

TEST_F(SettingsSafetyTest, AMomentaryLockIsWaitedFor) {
    writeFile(ini(), "[Path]\r\nDesktopFileDir=D:\\walls\r\n[Mine]\r\nKeep=1\r\n");
    HANDLE lock = lockSettings();
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Program program(folder, "");
    std::this_thread::sleep_for(400ms);
    CloseHandle(lock);

    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
    const auto saved = lines(readFile(ini()));
    EXPECT_NE(std::find(saved.begin(), saved.end(), "DesktopFileDir=D:\\walls"), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Keep=1"), saved.end());
}

// Logon scripts and a scheduler may start several unattended runs at once. Every run must end by itself
// with 0 (an error box would hold it), the file must never be missing for a reader, and the user's own
// section must survive every save.
TEST_F(SettingsSafetyTest, OverlappingUnattendedRunsLoseNothing) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        writeFile(folder.file(name), bitmapBytes(4, 4, 10, 20, 30));
    const std::vector<std::string> own = {"[Mine]", "Keep=1", "Other=two words"};
    writeFile(ini(), "[Path]\r\nDesktopFileDir=" + folder.ansi() + "\r\n[ChangePermission]\r\nDesktop=1\r\n" +
                         own[0] + "\r\n" + own[1] + "\r\n" + own[2] + "\r\n");

    std::atomic<bool> running = true;
    std::atomic<int> missing = 0;
    std::thread watcher([&] {
        while (running) {
            if (GetFileAttributesW(ini().c_str()) == INVALID_FILE_ATTRIBUTES) ++missing;
            std::this_thread::sleep_for(1ms);
        }
    });
    constexpr int kRounds = 8, kTogether = 3;
    int exits = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<Program>> runs;
        for (int i = 0; i < kTogether; ++i)
            runs.push_back(std::make_unique<Program>(folder, "-a"));
        for (auto& run : runs) {
            const auto code = run->waitForExit(30s);
            EXPECT_EQ(code, 0u) << "round " << round << (code ? "" : ": still running (an error box?)");
            exits += code == 0u;
        }
        const auto saved = lines(readFile(ini()));
        for (const std::string& line : own)
            EXPECT_NE(std::find(saved.begin(), saved.end(), line), saved.end())
                << "round " << round << ": " << line;
    }
    running = false;
    watcher.join();
    EXPECT_EQ(exits, kRounds * kTogether);
    EXPECT_EQ(missing, 0);

    // No temporary file is left behind.
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::wstring>{L"a.bmp", L"b.bmp", L"c.bmp", L"tolmarin.exe", L"tolmarin.ini"}));
}

// A run killed while it saved or copied leaves its temporary file, a whole copy of the settings or of a
// picture. The next run's save removes it from the program's folder, and its copy from Messenger's; a
// temporary file of a copy that is still running (this test stands for one) stays.
TEST_F(SettingsSafetyTest, LeftoversOfAKilledRunGoAtTheNextSave) {
    DWORD killed = 0;
    {
        Program first(folder, "");
        ASSERT_NE(first.waitForWindow("Tolmarin"), nullptr);
        killed = first.processId();
    } // killed here
    const auto msgr = folder.path() / L"msgr";
    std::filesystem::create_directory(msgr);
    writeFile(msgr / L"lvback.gif", "GIF89a old");
    for (const char* name : {"x.gif", "y.gif"})
        writeFile(folder.file(name), gifBytes(name));
    const std::string settings = "[Path]\r\nMessengerPath=" + folder.ansi() +
                                 "\\msgr\r\nMessengerFileDir=" + folder.ansi() +
                                 "\r\n[ChangePermission]\r\nMessenger=1\r\n";
    writeFile(ini(), settings);
    const std::wstring dead = L"~tlm" + std::to_wstring(killed) + L"-1.tmp";
    const std::wstring live = L"~tlm" + std::to_wstring(GetCurrentProcessId()) + L"-1.tmp";
    writeFile(folder.path() / dead, settings + std::string(2 << 20, ' '));
    writeFile(folder.path() / live, settings);
    writeFile(msgr / dead, "GIF89a half");

    Program run(folder, "-a");
    EXPECT_EQ(run.waitForExit(), 0u);
    const auto entries = [](const std::filesystem::path& path) {
        std::vector<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().wstring());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(entries(folder.path()), (std::vector<std::wstring>{L"msgr", L"tolmarin.exe", L"tolmarin.ini",
                                                                 L"x.gif", L"y.gif", live}));
    EXPECT_EQ(entries(msgr), std::vector<std::wstring>{L"lvback.gif"});
    EXPECT_NE(readFile(msgr / L"lvback.gif"), "GIF89a old");
}

} // namespace
} // namespace tolmarin::e2e
