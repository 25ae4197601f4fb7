// Folders on full disks, which full-disk.sh mounts and names: Messenger's folder on a disk with no free
// file entry and no free block (TOLMARIN_FULL_MESSENGER_FOLDER): the copy can make no file of its own
// there, so it writes lvback.gif itself, and the disk refuses the rest of the new picture. And the
// desktop's folder of the conversion page on that disk and on one that has entries but no block
// (TOLMARIN_FULL_DESKTOP_FOLDERS, separated by ";"), each holding the user's mine.bmp.
#include "e2e/ConversionPage.h"
#include "e2e/Harness.h"
#include "graphics/BmpEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace tolmarin::e2e {
namespace {

const std::string kDesktopKey = "Control Panel\\Desktop";

std::vector<std::wstring> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

// The old picture comes back whole, the warning is shown, and the unattended run says with its exit
// code that the change did not happen.
TEST(FullDiskTest, ACopyThatCannotFinishPutsTheOldMessengerPictureBack) {
    const char* messengerFolder = std::getenv("TOLMARIN_FULL_MESSENGER_FOLDER");
    if (!messengerFolder) GTEST_SKIP() << "full-disk.sh runs this on a disk it fills";
    const std::filesystem::path messenger = std::filesystem::path(messengerFolder);
    const std::string old = readFile(messenger / L"lvback.gif");
    ASSERT_GT(old.size(), 0u);
    const std::vector<std::wstring> before = entriesOf(messenger);

    RegistryGuard desktop{HKEY_CURRENT_USER, kDesktopKey, {"WallpaperStyle", "TileWallpaper"}};
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", "0");
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", "0");
    ScratchFolder folder;
    // Larger than what the disk has left, were the old picture's space free.
    for (const char* name : {"one.gif", "two.gif"})
        writeFile(folder.file(name), gifBytes(std::string(64 * 1024, name[0])));
    writeFile(folder.file("tolmarin.ini"), "[Path]\r\nMessengerPath=" + std::string(messengerFolder) +
                                               "\r\nMessengerFileDir=" + folder.ansi() +
                                               "\r\n[ChangePermission]\r\nMessenger=1\r\n");

    Program program(folder, "-a");
    // The program's warning, and on its next line why: the target and the system's reason.
    const std::wstring message = messageOfSelfClosingBox(program.answerDialog("警告", "OK"));
    const std::wstring warning =
        wide("メッセンジャーの背景(lvback.gif)設定でファイルコピーできませんでした。\r\nファイル ");
    EXPECT_EQ(message.substr(0, warning.size()), warning) << std::string(message.begin(), message.end());
    EXPECT_NE(message.find(L"lvback.gif " + wide("にコピーできません: ")), std::wstring::npos);
    EXPECT_EQ(program.waitForExit(), 3u);
    EXPECT_TRUE(readFile(messenger / L"lvback.gif") == old) << "lvback.gif was not put back";
    EXPECT_EQ(entriesOf(messenger), before);
}

// A converted picture that the disk cannot hold: the page says which file it could not save and why, no
// temporary file is left behind, and a file the user agreed to replace keeps its old content.
TEST(FullDiskTest, AConvertedPictureTheDiskCannotHoldLeavesNothingAndTheOldFileWhole) {
    const char* desktopFolders = std::getenv("TOLMARIN_FULL_DESKTOP_FOLDERS");
    if (!desktopFolders) GTEST_SKIP() << "full-disk.sh runs this on disks it fills";
    RegistryGuard desktop{HKEY_CURRENT_USER, kDesktopKey, {"Wallpaper", "WallpaperStyle", "TileWallpaper"}};
    writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", "");
    std::istringstream folders(desktopFolders);
    for (std::string desk; std::getline(folders, desk, ';');) {
        const std::filesystem::path deskPath(desk);
        const std::string old = readFile(deskPath / L"mine.bmp");
        ASSERT_GT(old.size(), 0u) << desk;
        const std::vector<std::wstring> before = entriesOf(deskPath);

        ScratchFolder folder;
        writeFile(folder.file("s.bmp"), encodeBmp24(pattern(64, 48)));
        writeFile(folder.file("tolmarin.ini"),
                  "[MainWindow]\r\nTab=4\r\n[Path]\r\nDesktopFileDir=" + desk + "\r\n");
        Program program(folder, "");
        HWND window = program.waitForWindow("Tolmarin");
        ASSERT_NE(window, nullptr) << desk;
        conversionPage::setText(conversionPage::edit(window, 0), (folder.path() / L"s.bmp").wstring());
        conversionPage::chooseFit(window, 2); // 引き伸ばす: the screen's size, far more than the disk has
        for (const std::string name : {"new.bmp", "mine.bmp"}) {
            conversionPage::setText(conversionPage::edit(window, 3), wide(name));
            program.clickButton(window, "変換(&C)");
            const std::wstring target = (deskPath / wide(name)).wstring();
            if (name == "mine.bmp")
                EXPECT_EQ(program.answerDialog("警告", "はい(&Y)"),
                          target + wide(" は既にあります。\r\n置き換えますか?"));
            const std::wstring message = program.answerDialog("警告", "OK", std::chrono::seconds(60));
            const std::wstring said = wide("変換した画像を保存できませんでした。\r\n") + target + L"\r\n";
            EXPECT_EQ(message.substr(0, said.size()), said) << desk << " " << name;
            // The reason is the system's: the disk is full.
            const std::wstring reason = L"(" + std::to_wstring(ERROR_DISK_FULL) + L")";
            EXPECT_TRUE(message.size() > said.size() + reason.size() && message.ends_with(reason))
                << "not the disk's reason: " << desk << " " << name;
            EXPECT_EQ(entriesOf(deskPath), before) << desk << " " << name;
            EXPECT_TRUE(readFile(deskPath / L"mine.bmp") == old) << desk << ": mine.bmp changed";
        }
        program.clickButton(window, "キャンセル");
        EXPECT_EQ(program.waitForExit(), 0u) << desk;
    }
}

} // namespace
} // namespace tolmarin::e2e
