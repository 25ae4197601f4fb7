/*
 * Tests for leaving the options page and for its folder controls. Leaving checks the desktop,
 * Messenger and toolbar picture folders in that order: the first failing folder gets one warning
 * and the focus, the page stays, and nothing is rebuilt. With every folder present, the picture
 * lists are rebuilt from the fake registry and file system. A conversion error raised during that
 * rebuild reaches the caller. Further tests cover the folder browse button's start folder and its
 * cancel, the backslash trimming done by browseStartFolder, and links opened through the shell.
 */
#include "options/Options.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "support/FakeServices.h"
#include "support/MemoryControls.h"

#include <gtest/gtest.h>

namespace tolmarin {
namespace {

using Items = std::vector<std::string>;

// The fixture creates all three picture folders, puts a.bmp in the desktop folder and sets
// WallpaperStyle to 2; the Messenger path names a folder that is never added.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() {
        w.edtDesktopFileDir.value = "C:\\desk";
        w.edtMsgrFileDir.value = "C:\\msgr";
        // The trailing backslash still counts as an existing folder.
        w.edtIEToolbarFileDir.value = "C:\\tb\\";
        w.edtMsgrPath.value = "C:\\Nowhere";
        for (const char* folder : {"C:\\desk", "C:\\msgr", "C:\\tb"})
            fake.files.addFolder(folder);
        fake.files.addFile("C:\\desk\\a.bmp");
        fake.registry.store.set("HKCU\\Control Panel\\desktop", "WallpaperStyle", "2");
    }

    testing::MemoryMainWindow w;
    testing::FakeServices fake;
    // view and services are declared after w and fake, so they are built from objects that already
    // exist.
    MainView view = w.view();
    Services services = fake.services();
};

TEST_F(OptionsTest, LeavingChecksThePictureFoldersInOrder) {
    const std::string desk = "デスクトップに指定されたディレクトリは存在しません。";
    const std::string msgr = "メッセンジャーに指定されたディレクトリは存在しません。";
    const std::string tb = "IEツールバーに指定されたディレクトリは存在しません。";
    // A folder read from bytes the settings file's code page cannot read shows U+FFFD there.
    const std::string unreadableMsgr =
        "メッセンジャーに指定されたディレクトリの名前には読み取れない文字があります。";
    const std::string unreadableTb =
        "IEツールバーに指定されたディレクトリの名前には読み取れない文字があります。";
    testing::MemoryText* const deskEdit = &w.edtDesktopFileDir;
    testing::MemoryText* const msgrEdit = &w.edtMsgrFileDir;
    testing::MemoryText* const tbEdit = &w.edtIEToolbarFileDir;
    // Each row gives the three folder texts, the one warning expected and the edit expected to get
    // focus. The checks stop at the first failure, so in the first row only the desktop is warned
    // about. An empty text fails like a missing folder. A name holding U+FFFD gets the unreadable
    // message instead of the missing one, and it is reported before the toolbar folder that comes
    // after it.
    struct Case {
        std::string desk, msgr, tb;
        Items warnings;
        testing::MemoryText* focused; // the edit to correct
    } cases[] = {
        {"C:\\gone", "C:\\gone", "C:\\gone", {desk}, deskEdit},
        {"", "C:\\msgr", "C:\\tb", {desk}, deskEdit},
        {"C:\\desk\\", "C:\\gone", "", {msgr}, msgrEdit},
        {"C:\\desk", "C:\\msgr", "", {tb}, tbEdit},
        // A file is no folder.
        {"C:\\desk", "C:\\msgr", "C:\\desk\\a.bmp", {tb}, tbEdit},
        {"C:\\desk", "C:\\caf\uFFFD", "C:\\gone", {unreadableMsgr}, msgrEdit},
        {"C:\\desk", "C:\\msgr", "Zo\uFFFD Photos", {unreadableTb}, tbEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desk + " | " + c.msgr + " | " + c.tb);
        // Clearing the log makes the count of one dialog apply to this case alone.
        fake.dialogs.shown.clear();
        w.edtDesktopFileDir.value = c.desk;
        w.edtMsgrFileDir.value = c.msgr;
        w.edtIEToolbarFileDir.value = c.tb;
        // edtMsgrPath is unfocused too, so the check below also proves that it never gets focus.
        for (testing::MemoryText* edit : {deskEdit, msgrEdit, tbEdit, &w.edtMsgrPath})
            edit->focused = false;
        EXPECT_FALSE(leaveOptionsPage(view, services));
        EXPECT_EQ(fake.dialogs.texts("warning"), c.warnings);
        for (testing::MemoryText* edit : {deskEdit, msgrEdit, tbEdit, &w.edtMsgrPath})
            EXPECT_EQ(edit->focused, edit == c.focused);
        EXPECT_EQ(fake.dialogs.shown.size(), 1u);
        EXPECT_TRUE(fake.registry.store.log.empty()); // no rebuild
        EXPECT_TRUE(w.lbDesktopFile.items.empty());
    }
}

TEST_F(OptionsTest, LeavingWithAllFoldersRebuildsTheLists) {
    // The Messenger installation folder is not checked.
    EXPECT_TRUE(leaveOptionsPage(view, services));
    EXPECT_TRUE(fake.dialogs.shown.empty());
    // "(なし)" comes first, then the files found in C:\desk.
    EXPECT_EQ(w.lbDesktopFile.items, (Items{"(なし)", "a.bmp"}));
    EXPECT_EQ(w.cbWallpaperStyle.value, 2);
    // C:\msgr holds no files, so each Messenger list holds only its "(変更しない)" entry.
    EXPECT_EQ(w.lbMsgrLogoFile.items, Items{"(変更しない)"});
}

TEST_F(OptionsTest, ErrorWhileRebuildingReachesTheCaller) {
    // A style that is no number makes the rebuild throw, and leaveOptionsPage lets the error
    // through.
    fake.registry.store.set("HKCU\\Control Panel\\desktop", "WallpaperStyle", "centre");
    EXPECT_THROW(leaveOptionsPage(view, services), ConversionError);
}

TEST_F(OptionsTest, AFolderButtonStartsAtItsEditsFolderAndKeepsTheTextOnCancel) {
    w.edtMsgrPath.value = "C:\\start\\";
    fake.dialogs.folderAnswers = {"D:\\chosen"};
    browseFolderInto(w.edtMsgrPath, "title", services);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].kind, "browse");
    EXPECT_EQ(fake.dialogs.shown[0].text, "title");
    // The edit's single trailing backslash is dropped from the start folder.
    EXPECT_EQ(fake.dialogs.shown[0].extra, "C:\\start");
    EXPECT_EQ(w.edtMsgrPath.value, "D:\\chosen");

    // Cancelled: the edit keeps its text.
    fake.dialogs.folderAnswers = {""};
    browseFolderInto(w.edtMsgrPath, "title", services);
    EXPECT_EQ(w.edtMsgrPath.value, "D:\\chosen");
    EXPECT_TRUE(fake.registry.store.log.empty()); // choosing a folder rebuilds nothing
}

TEST(BrowseStartFolderTest, DropsOneTrailingBackslashExceptAtARoot) {
    const std::string so = "ソ";
    // One trailing backslash is removed, except from a root such as "C:\" or "\". A doubled one is
    // kept whole.
    struct Case {
        std::string text, start;
    } cases[] = {
        {"C:\\pics\\", "C:\\pics"},
        {"C:\\pics", "C:\\pics"},
        {"C:\\", "C:\\"},
        {"", ""},
        {"\\", "\\"},
        {"C:\\pics\\\\", "C:\\pics\\\\"},
        // The 0x5C trail byte of "ソ" is no backslash.
        {"C:\\" + so, "C:\\" + so},
        {"C:\\" + so + "\\", "C:\\" + so},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(browseStartFolder(c.text), c.start);
    }
}

TEST(LinksTest, OpenThroughTheShell) {
    testing::FakeServices fake;
    Services services = fake.services();
    openHomePage(services, homePageAddress());
    openMailTo(services, mailAddress());
    // With an empty address, only the "mailto:" prefix is opened.
    openMailTo(services, "");
    EXPECT_EQ(fake.shell.opened, (Items{homePageAddress(), "mailto:" + mailAddress(), "mailto:"}));
    // rfind at position 0 tests for a prefix.
    EXPECT_EQ(homePageAddress().rfind("https://", 0), 0u);
    // The address carries no scheme of its own, since openMailTo adds "mailto:" in front of it.
    EXPECT_EQ(mailAddress().find(':'), std::string::npos);
}

} // namespace
} // namespace tolmarin
