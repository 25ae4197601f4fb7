/*
 * Tests the Apply command, the toolbar-background delete and the Messenger backup against fake
 * services, with a window held in memory. The fixture fills the lists and folders and puts the
 * registry, the wallpaper calls and the file copies into one shared log. The two journal wrappers
 * add their entries to the registry store's log, so one list shows registry opens, writes and
 * closes, wallpaper calls and copies in the order they happened. Each test sets boxes and
 * selections, runs the command, then checks that log, the stored values, the dialogs shown and the
 * Outcomes. BackupTest and MonitorApplyTest derive from the fixture and add backup dialog texts
 * and three fake monitors.
 */
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "support/FakeServices.h"
#include "support/MemoryControls.h"
#include "targets/Apply.h"
#include "targets/Unattended.h"

#include <gtest/gtest.h>

#include <functional>

namespace tolmarin {
namespace {

// A refused copy's warning: the program's text, then on its next line why the system refused.
std::string refusedCopy(const std::string& text, const std::string& target) {
    // testing::kCopyRefusedReason comes from the support code, so the expected line matches
    // whatever reason the fake file system gives.
    return text + "\r\nファイル " + target + " にコピーできません: " + testing::kCopyRefusedReason;
}

using Items = std::vector<std::string>;

// Log entries are compared with "open " plus these strings, so their spelling must match what the
// command opens. The fake store indexes keys in upper case; see the erase in
// NothingSelectedNeverRemovesAPicture.
const std::string kDesktopKey = "HKCU\\Control Panel\\desktop";
const std::string kToolbarKey = "HKCU\\Software\\Microsoft\\Internet Explorer\\Toolbar";

// Wallpaper calls and file copies written into the registry's log, so that one log shows the order of
// everything the command does.
class JournalWallpaper : public testing::FakeWallpaper {
public:
    // Holds a reference only, so the log must outlive this object. The fixture passes the store's
    // log, and the store is a member declared earlier.
    explicit JournalWallpaper(Items& log) : log_(log) {}
    // The flags show whether the picture is saved: with chkSaveWallpaper true the tests expect 3,
    // with it false 0. Delegating keeps the base fake's result and its own record of calls.
    bool setDeskWallpaper(const std::string& path, unsigned flags) override {
        log_.push_back("wallpaper " + path + " " + std::to_string(flags));
        return FakeWallpaper::setDeskWallpaper(path, flags);
    }
    // Logged as "(in use)" with no path, so the tests can tell this call from a set with an
    // explicit path.
    bool reapplyDeskWallpaper(unsigned flags) override {
        log_.push_back("wallpaper (in use) " + std::to_string(flags));
        return FakeWallpaper::reapplyDeskWallpaper(flags);
    }

private:
    Items& log_;
};

class JournalFiles : public testing::FakeFileSystem {
public:
    explicit JournalFiles(Items& log) : log_(log) {}
    // The entry is pushed before the base copy runs, so the log records the attempt whatever the
    // base then does with it.
    void copyFile(const std::string& source, const std::string& target) override {
        log_.push_back("copy " + source + " > " + target);
        FakeFileSystem::copyFile(source, target);
    }

private:
    Items& log_;
};

class ApplyTest : public ::testing::Test {
protected:
    ApplyTest() {
        // Folder texts edited on the options page since the lists were built (without leaving the page):
        // the entries still name the files they were listed from.
        w.edtDesktopFileDir.value = "E:\\edited";
        // These folders differ from the entry folders set below. Expected paths always use the
        // entry folders, never E:\edited.
        w.edtIEToolbarFileDir.value = "E:\\edited";
        w.edtMsgrFileDir.value = "E:\\edited";
        w.edtMsgrPath.value = "C:\\Messenger";
        // Index 0 is the "none" entry. A bare name is joined to the list's entry folder, and a
        // full path is used as it is. For example, selected 1 gives C:\desk\a.bmp and selected 2
        // gives D:\full\w.bmp.
        w.lbDesktopFile.items = {"(なし)", "a.bmp", "D:\\full\\w.bmp"};
        w.lbIEToolbarFile.items = {"(なし)", "t.bmp", "D:\\full\\t.bmp"};
        // The Messenger background list and logo list get the same items. Index 0 means "do not
        // change", and index 3 is a full path.
        w.lbMsgrFile.items = w.lbMsgrLogoFile.items = {"(変更しない)", "m1.gif", "m2.gif", "F:\\g\\x.gif"};
        // The folders the lists were built from.
        w.lbDesktopFile.setEntryFolder("C:\\desk");
        w.lbIEToolbarFile.setEntryFolder("C:\\tb");
        w.lbMsgrFile.setEntryFolder("C:\\msgr");
        w.lbMsgrLogoFile.setEntryFolder("C:\\msgr");

        // Starting values that the desktop tests overwrite. The toolbar key exists but has no
        // BackBitmap value yet.
        store().set(kDesktopKey, "WallpaperStyle", "2");
        store().set(kDesktopKey, "TileWallpaper", "0");
        store().addKey(kToolbarKey);
        // Each file's content is its own path. After a copy, find(target) returns the source path,
        // which is how the tests see what was copied where.
        for (const char* path :
             {"C:\\desk\\a.bmp", "D:\\full\\w.bmp", "C:\\tb\\t.bmp", "D:\\full\\t.bmp", "C:\\msgr\\m1.gif",
              "C:\\msgr\\m2.gif", "F:\\g\\x.gif", "C:\\Messenger\\lvback.gif", "C:\\Messenger\\logo.gif"})
            files.addFile(path, path);
    }

    // The store is reached through fake.registry, the same registry that services hands to the
    // command.
    testing::FakeRegistryStore& store() { return fake.registry.store; }
    Items& log() { return store().log; }
    // As the Apply button runs it: an error that ends the command is raised again for the error box.
    void apply() {
        // The outcomes are kept in the fixture before raiseError can throw, so tests can still
        // inspect them after an error.
        outcomes = applyCommand(view, services);
        raiseError(outcomes);
    }

    // Members are built in this order: the journals bind to fake's log, view is taken from w, and
    // services refers to fake and both journals. Reordering these declarations would bind to
    // members not yet constructed.
    testing::MemoryMainWindow w;
    testing::FakeServices fake;
    JournalWallpaper wallpaper{fake.registry.store.log};
    JournalFiles files{fake.registry.store.log};
    MainView view = w.view();
    Services services{fake.registry, files, wallpaper, fake.shell, fake.random, fake.dialogs};
    Outcomes outcomes;
};

TEST_F(ApplyTest, RunsDesktopToolbarAndMessengerInThisOrder) {
    // With all three permission boxes on, each target runs. Style 1 is expected to write
    // WallpaperStyle 0 and TileWallpaper 1.
    w.chkPermitChangeDesk.value = w.chkPermitChangeIETbar.value = w.chkPermitChangeMsgr.value = true;
    w.cbWallpaperStyle.value = 1;
    w.lbDesktopFile.selected = 1;
    w.lbIEToolbarFile.selected = 1;
    // Selecting index 2 (m2.gif) for the background and index 1 (m1.gif) for the logo shows which
    // list feeds which target file.
    w.lbMsgrFile.selected = 2;
    w.lbMsgrLogoFile.selected = 1;

    apply();
    EXPECT_EQ(log(),
              (Items{"open " + kDesktopKey, "write WallpaperStyle=0", "write TileWallpaper=1", "close",
                     "wallpaper C:\\desk\\a.bmp 3", "open " + kToolbarKey, "write BackBitmap=C:\\tb\\t.bmp",
                     "close", "copy C:\\msgr\\m2.gif > C:\\Messenger\\lvback.gif",
                     "copy C:\\msgr\\m1.gif > C:\\Messenger\\logo.gif"}));
    EXPECT_EQ(*files.find("C:\\Messenger\\lvback.gif"), "C:\\msgr\\m2.gif");
    EXPECT_TRUE(fake.dialogs.shown.empty());
    // A count of 0 means every key the command opened was closed again.
    EXPECT_EQ(store().liveObjects, 0);

    // Nothing is compared with the state of the system: a second run repeats every step.
    log().clear();
    apply();
    // The same 10 entries as the first run: nothing is skipped because it already holds.
    EXPECT_EQ(log().size(), 10u);
}

TEST_F(ApplyTest, WithoutPermissionNothingIsTouched) {
    // Selections alone do nothing; the permission boxes gate every target.
    w.lbDesktopFile.selected = w.lbIEToolbarFile.selected = w.lbMsgrFile.selected =
        w.lbMsgrLogoFile.selected = 1;
    apply();
    EXPECT_EQ(log(), Items{});
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

// Expected mapping from box index to values: 0 gives 0/0, 1 gives 0 with tiling, 2 gives 2, 3
// gives 6, 4 gives 10 and 5 gives 22. Selection 0 sets an empty path, and -1 reapplies the picture
// in use.
TEST_F(ApplyTest, DesktopStyleAndPicture) {
    const std::string open = "open " + kDesktopKey;
    struct Case {
        int style, selected;
        bool save;
        Items expectedLog;
    } cases[] = {
        {0,
         1,
         true,
         {open, "write WallpaperStyle=0", "write TileWallpaper=0", "close", "wallpaper C:\\desk\\a.bmp 3"}},
        {1,
         2,
         false,
         {open, "write WallpaperStyle=0", "write TileWallpaper=1", "close", "wallpaper D:\\full\\w.bmp 0"}},
        {2, 0, true, {open, "write WallpaperStyle=2", "write TileWallpaper=0", "close", "wallpaper  3"}},
        {3,
         1,
         true,
         {open, "write WallpaperStyle=6", "write TileWallpaper=0", "close", "wallpaper C:\\desk\\a.bmp 3"}},
        {4,
         1,
         true,
         {open, "write WallpaperStyle=10", "write TileWallpaper=0", "close", "wallpaper C:\\desk\\a.bmp 3"}},
        {5,
         1,
         true,
         {open, "write WallpaperStyle=22", "write TileWallpaper=0", "close", "wallpaper C:\\desk\\a.bmp 3"}},
        // Nothing selected: only the style changes; the wallpaper in use is set again under it.
        {1,
         -1,
         false,
         {open, "write WallpaperStyle=0", "write TileWallpaper=1", "close", "wallpaper (in use) 0"}},
        // No style selected (a style the box does not offer here): both values stay, only the picture
        // changes.
        {-1, 1, true, {open, "close", "wallpaper C:\\desk\\a.bmp 3"}},
        {-1, -1, true, {open, "close", "wallpaper (in use) 3"}},
    };
    // A wallpaper name is present so that the cases with nothing selected have a picture in use to
    // reapply.
    store().set(kDesktopKey, "Wallpaper", "C:\\Users\\photo.jpg");
    w.chkPermitChangeDesk.value = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.selected));
        // Reset before each case, so the style -1 cases can prove that nothing was written over 10
        // and 0.
        store().set(kDesktopKey, "WallpaperStyle", "10");
        store().set(kDesktopKey, "TileWallpaper", "0");
        w.cbWallpaperStyle.value = c.style;
        w.lbDesktopFile.selected = c.selected;
        w.chkSaveWallpaper.value = c.save;
        log().clear();
        apply();
        EXPECT_EQ(log(), c.expectedLog);
        // With no style chosen the key is still opened and closed, and only these checks show that
        // both values were left alone.
        if (c.style < 0) {
            EXPECT_EQ(store().get(kDesktopKey, "WallpaperStyle"), "10");
            EXPECT_EQ(store().get(kDesktopKey, "TileWallpaper"), "0");
        }
        EXPECT_TRUE(fake.dialogs.shown.empty());
    }
}

TEST_F(ApplyTest, TheWallpaperInUseIsSetAgainByTheNameTheProfileHolds) {
    // The entry that names the wallpaper in use (in any letter case), or no entry selected: the system is
    // asked to set again what the profile holds, every character of it.
    struct Case {
        std::string entry;
        int selected;
        std::string call;
    } cases[] = {
        {"D:\\Pics\\Café-☕.bmp", 3, "wallpaper (in use) 3"},
        {"d:\\pics\\CAFÉ-☕.BMP", 3, "wallpaper (in use) 3"},
        {"D:\\Pics\\Cafe-☕.bmp", 3, "wallpaper D:\\Pics\\Cafe-☕.bmp 3"},
        {"", -1, "wallpaper (in use) 3"},
    };
    files.addFile("D:\\Pics\\Café-☕.bmp");
    files.addFile("D:\\Pics\\Cafe-☕.bmp");
    w.chkPermitChangeDesk.value = true;
    w.cbWallpaperStyle.value = 1;
    store().set(kDesktopKey, "Wallpaper", "D:\\Pics\\Café-☕.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Trims the list back to its three fixture entries, so each case's entry sits at index 3.
        w.lbDesktopFile.items.resize(3);
        if (!c.entry.empty()) w.lbDesktopFile.items.push_back(c.entry);
        w.lbDesktopFile.selected = c.selected;
        log().clear();
        apply();
        // Only the last log entry is checked; it is the wallpaper call that follows the style
        // writes.
        EXPECT_EQ(log().back(), c.call);
    }
}

TEST_F(ApplyTest, APictureThatHasGoneIsNeverPutInPlace) {
    w.chkPermitChangeDesk.value = w.chkPermitChangeIETbar.value = true;
    w.cbWallpaperStyle.value = 2;
    // The entry names a file the fake file system does not hold.
    w.lbDesktopFile.items.push_back("gone.bmp");
    w.lbDesktopFile.selected = 3;
    w.lbIEToolbarFile.items.push_back("D:\\gone\\t.bmp");
    w.lbIEToolbarFile.selected = 3;
    store().set(kToolbarKey, "BackBitmap", "C:\\tb\\t.bmp");
    apply();
    // The style is the user's choice and is written; the pictures stay as they were.
    EXPECT_EQ(log(), (Items{"open " + kDesktopKey, "write WallpaperStyle=2", "write TileWallpaper=0", "close",
                            "open " + kToolbarKey, "close"}));
    // One warning per target that could not be set, desktop first, in command order.
    EXPECT_EQ(fake.dialogs.texts("warning"), (Items{"デスクトップの壁紙設定ができませんでした。",
                                                    "IEツールバーの背景設定ができませんでした。"}));
    EXPECT_EQ(store().get(kToolbarKey, "BackBitmap"), "C:\\tb\\t.bmp");

    // The toolbar picture in use has gone: it stays as it is, and nothing is said, since nothing changes.
    store().set(kToolbarKey, "BackBitmap", "d:\\GONE\\t.bmp");
    w.chkPermitChangeDesk.value = false;
    fake.dialogs.shown.clear();
    apply();
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_EQ(store().get(kToolbarKey, "BackBitmap"), "d:\\GONE\\t.bmp");
    EXPECT_EQ(store().liveObjects, 0);
}

// A picture in use that the profile names through the environment ("%SystemRoot%\\...") is set again by
// that value and keeps its form; another picture chosen replaces it with its path.
TEST_F(ApplyTest, PicturesInUseNamedThroughTheEnvironmentKeepTheirForm) {
    // Variable names are stored in upper case, while the values use %SystemRoot% and %tb%, so
    // expansion is expected to ignore letter case.
    store().environment = {{"SYSTEMROOT", "D:\\full"}, {"TB", "C:\\tb"}};
    store().set(kDesktopKey, "Wallpaper", "%SystemRoot%\\w.bmp", testing::RegistryType::ExpandableText);
    store().set(kToolbarKey, "BackBitmap", "%tb%\\t.bmp", testing::RegistryType::ExpandableText);
    w.chkPermitChangeDesk.value = w.chkPermitChangeIETbar.value = true;
    w.cbWallpaperStyle.value = 2;
    // D:\full\w.bmp is what %SystemRoot%\w.bmp expands to, so picking it counts as the picture in
    // use and leads to a reapply.
    w.lbDesktopFile.items.push_back("D:\\full\\w.bmp");
    w.lbDesktopFile.selected = 3;
    // Entry 1 resolves to C:\tb\t.bmp, the expansion of %tb%\t.bmp, so nothing is written and the
    // value keeps its %tb% form.
    w.lbIEToolbarFile.selected = 1;
    apply();
    EXPECT_EQ(log(), (Items{"open " + kDesktopKey, "write WallpaperStyle=2", "write TileWallpaper=0", "close",
                            "wallpaper (in use) 3", "open " + kToolbarKey, "close"}));
    EXPECT_EQ(store().get(kToolbarKey, "BackBitmap"), "%tb%\\t.bmp");
    EXPECT_TRUE(fake.dialogs.shown.empty());

    // Now both choices differ from what is in use, so real paths are set and written in place of
    // the environment forms.
    w.lbDesktopFile.selected = 1;
    w.lbIEToolbarFile.items.push_back("D:\\full\\t.bmp");
    w.lbIEToolbarFile.selected = 3;
    log().clear();
    apply();
    EXPECT_EQ(log(), (Items{"open " + kDesktopKey, "write WallpaperStyle=2", "write TileWallpaper=0", "close",
                            "wallpaper C:\\desk\\a.bmp 3", "open " + kToolbarKey,
                            "write BackBitmap=D:\\full\\t.bmp", "close"}));
    EXPECT_EQ(store().liveObjects, 0);
}

TEST_F(ApplyTest, NothingSelectedNeverRemovesAPicture) {
    store().set(kDesktopKey, "Wallpaper", "C:\\Users\\photo.jpg");
    store().set(kToolbarKey, "BackBitmap", "C:\\old\\bar.bmp");
    w.chkPermitChangeDesk.value = w.chkPermitChangeIETbar.value = true;
    w.cbWallpaperStyle.value = 2;
    // Nothing is selected in either list: the desktop reapplies its picture, and the toolbar key
    // is not even opened.
    w.lbDesktopFile.selected = w.lbIEToolbarFile.selected = -1;
    apply();
    EXPECT_EQ(log(), (Items{"open " + kDesktopKey, "write WallpaperStyle=2", "write TileWallpaper=0", "close",
                            "wallpaper (in use) 3"}));
    EXPECT_EQ(store().get(kToolbarKey, "BackBitmap"), "C:\\old\\bar.bmp");

    // Without the desktop key the wallpaper in use is unknown: no call at all, rather than one that
    // removes it.
    store().keys.erase(utf8Text().upper(kDesktopKey));
    log().clear();
    apply();
    EXPECT_EQ(log(), Items{"open " + kDesktopKey});
    EXPECT_TRUE(fake.dialogs.shown.empty());

    // A wallpaper value that cannot be read ends the command before anything is written.
    store().set(kDesktopKey, "WallpaperStyle", "0");
    // A value of another type cannot be read as a path. The expected log proves it is read before
    // any write: style 2 is never written and 0 stays.
    store().set(kDesktopKey, "Wallpaper", "\x01", testing::RegistryType::Other);
    log().clear();
    // apply() raises the error again; applyCommand itself returns it as an outcome.
    EXPECT_THROW(apply(), Error);
    EXPECT_EQ(log(), (Items{"open " + kDesktopKey, "close"}));
    EXPECT_EQ(store().get(kDesktopKey, "WallpaperStyle"), "0");
    EXPECT_EQ(store().liveObjects, 0);
}

TEST_F(ApplyTest, DesktopKeyMissingStillSetsTheWallpaper) {
    store().keys.clear();
    w.chkPermitChangeDesk.value = true;
    w.lbDesktopFile.selected = 1;
    // The trailing backslash in the folder still gives a single separator in the path passed to
    // the wallpaper call.
    w.lbDesktopFile.setEntryFolder("C:\\desk\\");
    apply();
    // No close follows, since the open failed. The key is not created, yet the wallpaper is still
    // set.
    EXPECT_EQ(log(), (Items{"open " + kDesktopKey, "wallpaper C:\\desk\\a.bmp 3"}));
    EXPECT_FALSE(store().hasKey(kDesktopKey));
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(ApplyTest, RefusedWallpaperIsReportedAndTheCommandGoesOn) {
    w.chkPermitChangeDesk.value = w.chkPermitChangeIETbar.value = w.chkPermitChangeMsgr.value = true;
    // Index 0 is "none", so the toolbar value is written as an empty string.
    w.lbDesktopFile.selected = w.lbIEToolbarFile.selected = 0;
    w.lbMsgrFile.selected = 1;
    w.cbWallpaperStyle.value = 0;
    // The fake's wallpaper call now fails. The expected result is one warning, while the toolbar
    // and Messenger steps still run.
    wallpaper.result = false;
    apply();
    EXPECT_EQ(fake.dialogs.texts("warning"), Items{"デスクトップの壁紙設定ができませんでした。"});
    EXPECT_EQ(store().get(kDesktopKey, "WallpaperStyle"), "0");
    EXPECT_EQ(store().get(kToolbarKey, "BackBitmap"), "");
    // Only the background copy runs; the logo list keeps its default selection.
    EXPECT_EQ(files.copies.size(), 1u);
}

TEST_F(ApplyTest, RefusedRegistryWriteEndsTheCommand) {
    struct Case {
        std::string refused;
        Items expectedLog;
    } cases[] = {
        {"WallpaperStyle", {"open " + kDesktopKey, "write WallpaperStyle=0", "close"}},
        // The value written before the refusal stays.
        {"TileWallpaper",
         {"open " + kDesktopKey, "write WallpaperStyle=0", "write TileWallpaper=1", "close"}},
        {"BackBitmap",
         {"open " + kDesktopKey, "write WallpaperStyle=0", "write TileWallpaper=1", "close", "wallpaper  3",
          "open " + kToolbarKey, "write BackBitmap=", "close"}},
    };
    w.chkPermitChangeDesk.value = w.chkPermitChangeIETbar.value = w.chkPermitChangeMsgr.value = true;
    w.cbWallpaperStyle.value = 1;
    w.lbDesktopFile.selected = w.lbIEToolbarFile.selected = 0;
    w.lbMsgrFile.selected = w.lbMsgrLogoFile.selected = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        store().set(kDesktopKey, "WallpaperStyle", "2");
        // Set afresh each case so that only one value is refused at a time.
        store().refusedWrites = {c.refused};
        log().clear();
        try {
            apply();
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "'" + c.refused + "'" + " の設定に失敗しました");
        }
        EXPECT_EQ(log(), c.expectedLog);
        EXPECT_EQ(store().get(kDesktopKey, "WallpaperStyle"), c.refused == "WallpaperStyle" ? "2" : "0");
        // An error ends the command before Messenger, so no copies are made. It goes to the error
        // box, not to a dialog.
        EXPECT_TRUE(files.copies.empty());
        EXPECT_TRUE(fake.dialogs.shown.empty());
        EXPECT_EQ(store().liveObjects, 0);
    }
}

TEST_F(ApplyTest, ToolbarBackground) {
    struct Case {
        int selected;
        std::string folder, written;
    } cases[] = {
        {0, "C:\\tb", ""},
        {1, "C:\\tb", "C:\\tb\\t.bmp"},
        {1, "C:\\tb\\", "C:\\tb\\t.bmp"},
        {2, "C:\\tb", "D:\\full\\t.bmp"},
    };
    w.chkPermitChangeIETbar.value = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // The store is emptied and the key rebuilt, so the has() check below sees only what this
        // run wrote.
        store().keys.clear();
        store().addKey(kToolbarKey);
        w.lbIEToolbarFile.selected = c.selected;
        w.lbIEToolbarFile.setEntryFolder(c.folder);
        apply();
        ASSERT_TRUE(store().has(kToolbarKey, "BackBitmap"));
        EXPECT_EQ(store().get(kToolbarKey, "BackBitmap"), c.written);
    }

    // The key is never created.
    store().keys.clear();
    log().clear();
    apply();
    // With the key gone, only the failed open is logged, and hasKey confirms the command did not
    // create it.
    EXPECT_EQ(log(), Items{"open " + kToolbarKey});
    EXPECT_FALSE(store().hasKey(kToolbarKey));
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(ApplyTest, MessengerHalvesAreIndependent) {
    const std::string lvbackFailed = "メッセンジャーの背景(lvback.gif)設定でファイルコピーできませんでした。";
    const std::string logoFailed = "メッセンジャーの背景設定(logo.gif)でファイルコピーできませんでした。";
    struct Case {
        int lvback, logo;
        std::string installed, refusedTarget;
        std::vector<std::pair<std::string, std::string>> copies;
        Items warnings;
    } cases[] = {
        {-1, -1, "C:\\Messenger", "", {}, {}},
        {0, 0, "C:\\Messenger", "", {}, {}},
        {2, -1, "C:\\Messenger", "", {{"C:\\msgr\\m2.gif", "C:\\Messenger\\lvback.gif"}}, {}},
        {0, 3, "C:\\Messenger\\", "", {{"F:\\g\\x.gif", "C:\\Messenger\\logo.gif"}}, {}},
        {1, 2, "C:\\Nowhere", "", {}, {}},
        {1, 2, "", "", {}, {}},
        {1,
         2,
         "C:\\Messenger",
         "C:\\Messenger\\lvback.gif",
         {{"C:\\msgr\\m2.gif", "C:\\Messenger\\logo.gif"}},
         {refusedCopy(lvbackFailed, "C:\\Messenger\\lvback.gif")}},
        {1,
         2,
         "C:\\Messenger",
         "C:\\Messenger\\logo.gif",
         {{"C:\\msgr\\m1.gif", "C:\\Messenger\\lvback.gif"}},
         {refusedCopy(logoFailed, "C:\\Messenger\\logo.gif")}},
    };
    w.chkPermitChangeMsgr.value = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lvback) + "/" + std::to_string(c.logo) + " " + c.installed);
        files.copies.clear();
        files.refusedTargets.clear();
        // The fake matches refused targets in upper case, so the target is converted before it is
        // inserted.
        if (!c.refusedTarget.empty()) files.refusedTargets.insert(utf8Text().upper(c.refusedTarget));
        fake.dialogs.shown.clear();
        w.lbMsgrFile.selected = c.lvback;
        w.lbMsgrLogoFile.selected = c.logo;
        w.edtMsgrPath.value = c.installed;
        apply();
        EXPECT_EQ(files.copies, c.copies);
        EXPECT_EQ(fake.dialogs.texts("warning"), c.warnings);
        EXPECT_EQ(fake.dialogs.shown.size(), c.warnings.size());
    }
}

TEST_F(ApplyTest, MissingSourcePictureIsReported) {
    w.chkPermitChangeMsgr.value = true;
    // gone.gif is at index 4. The fake does not hold it under the list's entry folder, so the copy
    // to lvback.gif fails.
    w.lbMsgrFile.items.push_back("gone.gif");
    w.lbMsgrFile.selected = 4;
    apply();
    EXPECT_EQ(fake.dialogs.texts("warning"),
              Items{refusedCopy("メッセンジャーの背景(lvback.gif)設定でファイルコピーできませんでした。",
                                "C:\\Messenger\\lvback.gif")});
    // The target still holds its own path as content, set up in the fixture, so it was not
    // overwritten.
    EXPECT_EQ(*files.find("C:\\Messenger\\lvback.gif"), "C:\\Messenger\\lvback.gif");
}

// What the command says became of each target, in its order: what a scheduler is told follows from this,
// not from the boxes shown.
TEST_F(ApplyTest, EachTargetSaysWhatBecameOfIt) {
    using enum Result;
    using enum Target;
    const std::string wallpaperFailed = "デスクトップの壁紙設定ができませんでした。";
    const std::string toolbarFailed = "IEツールバーの背景設定ができませんでした。";
    const std::string logoFailed = refusedCopy(
        "メッセンジャーの背景設定(logo.gif)でファイルコピーできませんでした。", "C:\\Messenger\\logo.gif");
    const struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::pair<Target, Result>> expected;
        // Only the case's one failed outcome carries this text; every other outcome's reason must
        // be empty.
        std::string reason; // of the one failure
    } cases[] = {
        {"everything done",
         [] {},
         {{Desktop, Done}, {Toolbar, Done}, {MessengerBackground, Done}, {MessengerLogo, Done}}},
        {"no permission",
         [this] {
             w.chkPermitChangeDesk.value = w.chkPermitChangeIETbar.value = w.chkPermitChangeMsgr.value =
                 false;
         },
         {{Desktop, NothingToDo},
          {Toolbar, NothingToDo},
          {MessengerBackground, NothingToDo},
          {MessengerLogo, NothingToDo}}},
        {"no keys, no Messenger folder, nothing selected in the toolbar list",
         [this] {
             store().keys.clear();
             w.lbDesktopFile.selected = w.lbIEToolbarFile.selected = -1;
             w.edtMsgrPath.value = "C:\\Nowhere";
         },
         {{Desktop, NothingToDo},
          {Toolbar, NothingToDo},
          {MessengerBackground, NothingToDo},
          {MessengerLogo, NothingToDo}}},
        {"wallpaper refused",
         [this] { wallpaper.result = false; },
         {{Desktop, Failed}, {Toolbar, Done}, {MessengerBackground, Done}, {MessengerLogo, Done}},
         wallpaperFailed},
        {"toolbar picture gone",
         [this] {
             w.lbIEToolbarFile.items.push_back("gone.bmp");
             w.lbIEToolbarFile.selected = 3;
         },
         {{Desktop, Done}, {Toolbar, Failed}, {MessengerBackground, Done}, {MessengerLogo, Done}},
         toolbarFailed},
        {"the toolbar picture in use gone: nothing changes",
         [this] {
             w.lbIEToolbarFile.items.push_back("gone.bmp");
             w.lbIEToolbarFile.selected = 3;
             store().set(kToolbarKey, "BackBitmap", "C:\\tb\\gone.bmp");
         },
         {{Desktop, Done}, {Toolbar, NothingToDo}, {MessengerBackground, Done}, {MessengerLogo, Done}}},
        {"logo.gif not copied",
         [this] { files.refusedTargets.insert("C:\\MESSENGER\\LOGO.GIF"); },
         {{Desktop, Done}, {Toolbar, Done}, {MessengerBackground, Done}, {MessengerLogo, Failed}},
         logoFailed},
        // The error ends the command: the targets after it are not reached.
        {"registry write refused",
         [this] { store().refusedWrites = {"BackBitmap"}; },
         {{Desktop, Done}, {Toolbar, Failed}},
         "'BackBitmap' の設定に失敗しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every piece of state that any case changes is reset here, so no case depends on the ones
        // before it.
        store().keys.clear();
        // An empty wallpaper name also recreates the desktop key after the clear above.
        store().set(kDesktopKey, "Wallpaper", "");
        store().addKey(kToolbarKey);
        store().refusedWrites.clear();
        files.refusedTargets.clear();
        wallpaper.result = true;
        // Drops the gone.bmp entry added by earlier cases, leaving index 3 free for the next one.
        w.lbIEToolbarFile.items.resize(3);
        w.edtMsgrPath.value = "C:\\Messenger";
        fake.dialogs.shown.clear();
        w.chkPermitChangeDesk.value = w.chkPermitChangeIETbar.value = w.chkPermitChangeMsgr.value = true;
        w.cbWallpaperStyle.value = 1;
        w.lbDesktopFile.selected = w.lbIEToolbarFile.selected = w.lbMsgrFile.selected =
            w.lbMsgrLogoFile.selected = 1;
        c.arrange();
        // Called directly rather than through apply(), so an error comes back as the last outcome
        // instead of being thrown.
        const Outcomes outcomes = applyCommand(view, services);
        std::vector<std::pair<Target, Result>> results;
        for (const Outcome& outcome : outcomes) {
            results.emplace_back(outcome.target, outcome.result);
            EXPECT_EQ(outcome.reason, outcome.failed() ? c.reason : "");
        }
        EXPECT_EQ(results, c.expected);
        // A failure found by the command is its warning, shown; an error is left to the error box.
        const bool raised = !outcomes.empty() && outcomes.back().error;
        EXPECT_EQ(fake.dialogs.texts("warning"), c.reason.empty() || raised ? Items{} : Items{c.reason});
        // raiseError is expected to throw only when that last outcome carries the error.
        if (raised) EXPECT_THROW(raiseError(outcomes), Error);
    }
}

TEST_F(ApplyTest, DeleteToolbarBackgroundAsksFirst) {
    const std::string question = "レジストリから値を削除してよろしいですか?";
    struct Case {
        bool yes, key, value;
        Items expectedLog;
    } cases[] = {
        {false, true, true, {}},
        {true, true, true, {"open " + kToolbarKey, "delete BackBitmap", "close"}},
        {true, true, false, {"open " + kToolbarKey, "delete BackBitmap", "close"}},
        {true, false, false, {"open " + kToolbarKey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.yes ? "yes" : "no") + (c.key ? " key" : "") + (c.value ? " value" : ""));
        store().keys.clear();
        if (c.key) store().addKey(kToolbarKey);
        if (c.value) store().set(kToolbarKey, "BackBitmap", "C:\\tb\\t.bmp");
        log().clear();
        fake.dialogs.shown.clear();
        fake.dialogs.confirmAnswers = {c.yes};

        deleteToolbarBackground(services);
        ASSERT_EQ(fake.dialogs.shown.size(), 1u);
        EXPECT_EQ(fake.dialogs.shown[0].kind, "confirm");
        EXPECT_EQ(fake.dialogs.shown[0].text, question);
        EXPECT_EQ(log(), c.expectedLog);
        // The value survives only when it existed and the answer was no.
        EXPECT_EQ(store().has(kToolbarKey, "BackBitmap"), c.value && !c.yes);
        EXPECT_EQ(store().liveObjects, 0);
    }
}

class BackupTest : public ApplyTest {
protected:
    // Flattens each dialog to "kind: text", so the order of notices, save dialogs and results is
    // checked in one comparison.
    Items shown() const {
        Items result;
        for (const auto& s : fake.dialogs.shown)
            result.push_back(s.kind + ": " + s.text);
        return result;
    }
    const std::string lvbackNotice =
        "information: 最初にlvback.gifをバックアップします。\r\nバックアップ先を指定してください。";
    const std::string logoNotice =
        "information: 次にlogo.gifをバックアップします。\r\nバックアップ先を指定してください。";
    const std::string done = "information: バックアップしました。";
    // Q:\none\1.bak lies in a folder the fake does not have, so this is the copy warning for that
    // target.
    const std::string failed = "warning: " + refusedCopy("バックアップできませんでした。", "Q:\\none\\1.bak");
    const std::string notFound = "warning: ファイルが見つかりません。";
};

TEST_F(BackupTest, CopiesBothFilesWhereTheUserSays) {
    files.addFolder("D:\\bk");
    // Answered in order: the first save dialog gets 1.bak and the second gets 2.bak.
    fake.dialogs.fileAnswers = {"D:\\bk\\1.bak", "D:\\bk\\2.bak"};
    backupMessengerFiles(view, services);
    // Each file gets a notice, a save dialog suggesting a .bak name, and a result message. Copies
    // come from the installed folder.
    EXPECT_EQ(shown(), (Items{lvbackNotice, "save: lvback.bak", done, logoNotice, "save: logo.bak", done}));
    EXPECT_EQ(*files.find("D:\\bk\\1.bak"), "C:\\Messenger\\lvback.gif");
    EXPECT_EQ(*files.find("D:\\bk\\2.bak"), "C:\\Messenger\\logo.gif");
}

TEST_F(BackupTest, EachFileGoesOnWhateverTheFirstDid) {
    // The first copy fails (no such folder), the second is cancelled.
    fake.dialogs.fileAnswers = {"Q:\\none\\1.bak", ""};
    backupMessengerFiles(view, services);
    EXPECT_EQ(shown(), (Items{lvbackNotice, "save: lvback.bak", failed, logoNotice, "save: logo.bak"}));
    EXPECT_TRUE(files.copies.empty());
}

TEST_F(BackupTest, MissingFilesAreReported) {
    struct Case {
        std::string installed;
        Items expected;
    } cases[] = {
        {"C:\\Nowhere", {lvbackNotice, notFound, logoNotice, notFound}},
        // An empty folder text looks in the root folder of the current drive.
        {"", {lvbackNotice, notFound, logoNotice, "save: logo.bak", done}},
    };
    files.addFile("\\logo.gif");
    files.addFolder("D:\\bk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        fake.dialogs.shown.clear();
        // Only one answer is given, since in the whole test only the empty-folder case reaches a
        // save dialog.
        fake.dialogs.fileAnswers = {"D:\\bk\\2.bak"};
        w.edtMsgrPath.value = c.installed;
        backupMessengerFiles(view, services);
        EXPECT_EQ(shown(), c.expected);
    }
    // Across both cases only this one copy was made.
    EXPECT_EQ(files.copies,
              (std::vector<std::pair<std::string, std::string>>{{"\\logo.gif", "D:\\bk\\2.bak"}}));
}

// Three monitors, as the lists' build read them back.
class MonitorApplyTest : public ApplyTest {
protected:
    MonitorApplyTest() {
        // Each monitor gets its size and the picture it shows now; the third shows a different
        // picture from the first two.
        fake.monitors.attach({{1920, 1080}, {1280, 1024}, {800, 600}},
                             {"C:\\desk\\a.bmp", "C:\\desk\\a.bmp", "D:\\full\\w.bmp"});
        for (const Monitor& monitor : fake.monitors.monitors())
            view.monitors.push_back({monitor, *fake.monitors.wallpaper(monitor.id), std::nullopt});
        // With monitors present, the expected calls go to the monitor service and never to the
        // single-desktop wallpaper call.
        services.monitors = &fake.monitors;
        w.chkPermitChangeDesk.value = true;
        w.cbWallpaperStyle.value = 2;
    }
    // at() throws on an index past the three monitors instead of reading beyond them.
    std::optional<std::string>& picked(std::size_t monitor) { return view.monitors.at(monitor).picked; }
};

TEST_F(MonitorApplyTest, SetsEachMonitorPickedOrAllAtOnceThenTheStyleForAll) {
    const struct {
        std::optional<std::string> forAll, second, third;
        Items calls;
    } cases[] = {
        {std::nullopt, "C:\\desk\\a.bmp", "", {"set m2=C:\\desk\\a.bmp", "set m3=", "position 2"}},
        {"D:\\full\\w.bmp", std::nullopt, std::nullopt, {"set all=D:\\full\\w.bmp", "position 2"}},
        // A picture for all, then one monitor given another since.
        {"", std::nullopt, "C:\\desk\\a.bmp", {"set all=", "set m3=C:\\desk\\a.bmp", "position 2"}},
        // Nothing picked: only the style.
        {std::nullopt, std::nullopt, std::nullopt, {"position 2"}},
    };
    for (const auto& c : cases) {
        fake.monitors.calls.clear();
        view.pickedForAll = c.forAll;
        picked(1) = c.second;
        picked(2) = c.third;
        apply();
        EXPECT_EQ(fake.monitors.calls, c.calls);
        EXPECT_EQ(wallpaper.calls.size(), 0u);
        EXPECT_TRUE(fake.dialogs.shown.empty());
        EXPECT_EQ(outcomes.at(0).result, Result::Done);
        // What was set is what the monitors show now, and is not set again.
        for (std::size_t m = 0; m < 3; ++m) {
            // After a successful set, the view's current picture follows the monitor and picked is
            // cleared, so the next run does not set it again.
            EXPECT_EQ(view.monitors[m].current, *fake.monitors.screens[m].picture);
            EXPECT_EQ(picked(m), std::nullopt);
        }
        EXPECT_EQ(view.pickedForAll, std::nullopt);
    }
    // The style is written as for one desktop.
    EXPECT_EQ(store().get(kDesktopKey, "WallpaperStyle"), "2");

    // The permission box gates it all.
    fake.monitors.calls.clear();
    w.chkPermitChangeDesk.value = false;
    // A pick is waiting, but with permission off no monitor call is made.
    picked(0) = "";
    apply();
    EXPECT_EQ(fake.monitors.calls, Items{});
}

TEST_F(MonitorApplyTest, AMonitorThatCannotBeSetIsNamedAndTheOthersAreSet) {
    fake.monitors.screens[0].refuses = true;
    picked(0) = "C:\\desk\\a.bmp";
    // A file that is not there produces no set call, yet the monitor still counts as failed in the
    // warning.
    picked(1) = "C:\\desk\\gone.bmp"; // not there: never set
    picked(2) = "C:\\desk\\a.bmp";
    apply();
    EXPECT_EQ(fake.monitors.calls, (Items{"set m1=C:\\desk\\a.bmp", "set m3=C:\\desk\\a.bmp", "position 2"}));
    // One warning, one line a monitor, from the desktop's outcome, which failed.
    EXPECT_EQ(fake.dialogs.texts("warning"),
              (Items{"モニター 1 (1920 x 1080)のデスクトップの壁紙設定ができませんでした。\r\n"
                     "モニター 2 (1280 x 1024)のデスクトップの壁紙設定ができませんでした。"}));
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes[0].target, Target::Desktop);
    EXPECT_TRUE(outcomes[0].failed());
    // A failed desktop outcome makes an unattended run return kSomethingFailed.
    EXPECT_EQ(unattendedExitCode(true, outcomes), kSomethingFailed);
    // What could not be set is still picked; what was set is in use.
    EXPECT_EQ(picked(0), std::optional<std::string>("C:\\desk\\a.bmp"));
    EXPECT_EQ(view.monitors[2].current, "C:\\desk\\a.bmp");
    EXPECT_EQ(picked(2), std::nullopt);
}

} // namespace
} // namespace tolmarin
