// Messenger's folder on a disk with no free file entry and no free block, which full-disk.sh mounts and
// names in TOLMARIN_FULL_MESSENGER_FOLDER: the copy can make no file of its own there, so it writes
// lvback.gif itself, and the disk refuses the rest of the new picture.
#include "e2e/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

} // namespace
} // namespace tolmarin::e2e
