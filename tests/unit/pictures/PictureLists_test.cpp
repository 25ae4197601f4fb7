#include "pictures/PictureLists.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "support/FakePictureDecoder.h"
#include "support/FakeServices.h"
#include "support/MemoryControls.h"

#include <gtest/gtest.h>

#include <optional>

namespace tolmarin {
namespace {

using Items = std::vector<std::string>;

const std::string kDesktopKey = "HKCU\\Control Panel\\desktop";
const std::string kToolbarKey = "HKCU\\Software\\Microsoft\\Internet Explorer\\Toolbar";
const std::string kMessengerKey = "HKLM\\Software\\Microsoft\\MessengerService";

const std::string none = "(なし)";
const std::string keep = "(変更しない)";
// Folder names whose second byte is 0x5C, the byte of a backslash.
const std::string so = "ソ";
const std::string hyo = "表";

class PictureListsTest : public ::testing::Test {
protected:
    PictureListsTest() { prepare(); }

    // A machine with a wallpaper in the desktop folder, a toolbar picture elsewhere and Messenger.
    void prepare() {
        w.edtDesktopFileDir.value = "C:\\desk";
        w.edtIEToolbarFileDir.value = "C:\\tb";
        w.edtMsgrFileDir.value = "C:\\msgr";
        w.edtMsgrPath.value = "";

        auto& store = fake.registry.store;
        store.set(kDesktopKey, "WallpaperStyle", "0");
        store.set(kDesktopKey, "TileWallpaper", "1");
        store.set(kDesktopKey, "Wallpaper", "C:\\desk\\b.bmp");
        store.set(kToolbarKey, "BackBitmap", "D:\\else\\t.bmp");
        store.set(kMessengerKey, "InstallationDirectory", "C:\\Program Files\\Messenger");

        for (const char* path : {"C:\\desk\\a.bmp", "C:\\desk\\note.txt", "C:\\desk\\b.bmp", "C:\\tb\\t1.bmp",
                                 "C:\\msgr\\m1.gif", "C:\\msgr\\x.bmp", "C:\\msgr\\m2.gif"})
            fake.files.addFile(path);
    }

    void build() { BuildPictureLists(view, services); }

    testing::MemoryMainWindow w;
    testing::FakeServices fake;
    MainView view = w.view();
    Services services = fake.services();
};

TEST_F(PictureListsTest, BuildsTheFourListsInOrderAndSelectsThePicturesInUse) {
    Items toolbarWhenDesktopClicked{"stale"};
    w.lbDesktopFile.onClick = [&](testing::MemoryList&) {
        toolbarWhenDesktopClicked = w.lbIEToolbarFile.items;
    };

    build();

    EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "a.bmp", "b.bmp"}));
    EXPECT_EQ(w.lbDesktopFile.selected, 2);
    EXPECT_EQ(w.cbWallpaperStyle.value, 1);
    // The toolbar picture lies elsewhere: its full path is appended and selected.
    EXPECT_EQ(w.lbIEToolbarFile.items, (Items{none, "t1.bmp", "D:\\else\\t.bmp"}));
    EXPECT_EQ(w.lbIEToolbarFile.selected, 2);
    EXPECT_EQ(w.lbMsgrFile.items, (Items{keep, "m1.gif", "m2.gif"}));
    EXPECT_EQ(w.lbMsgrLogoFile.items, w.lbMsgrFile.items);
    EXPECT_EQ(w.lbMsgrFile.selected, -1);
    EXPECT_EQ(w.lbMsgrLogoFile.selected, -1);

    EXPECT_EQ(w.lbDesktopFile.clicks, 1);
    EXPECT_EQ(w.lbIEToolbarFile.clicks, 1);
    EXPECT_EQ(w.lbMsgrFile.clicks + w.lbMsgrLogoFile.clicks, 0);
    // The desktop preview runs before the toolbar list is rebuilt.
    EXPECT_EQ(toolbarWhenDesktopClicked, Items{});

    EXPECT_EQ(w.edtMsgrPath.value, "C:\\Program Files\\Messenger");
    EXPECT_EQ(fake.files.searches, (Items{"C:\\desk\\*.bmp", "C:\\tb\\*.bmp", "C:\\msgr\\*.gif"}));
    // The machine's Messenger key is only read.
    EXPECT_EQ(fake.registry.store.log, (Items{"open " + kDesktopKey, "close", "open " + kToolbarKey, "close",
                                              "open-read " + kMessengerKey, "close"}));
    EXPECT_EQ(fake.registry.store.liveObjects, 0);
}

TEST_F(PictureListsTest, ASecondBuildGivesTheSameListsAndDropsBrowsedPictures) {
    build();
    const Items desktop = w.lbDesktopFile.items, toolbar = w.lbIEToolbarFile.items, msgr = w.lbMsgrFile.items;

    fake.dialogs.fileAnswers = {"E:\\other\\p.bmp"};
    browseForPicture(w.lbDesktopFile, FileDialogKind::Bitmap, services);
    w.lbMsgrFile.setItemIndex(1);
    w.cbWallpaperStyle.setItemIndex(2);
    // A folder already known is never replaced by the registry's.
    fake.registry.store.set(kMessengerKey, "InstallationDirectory", "C:\\Elsewhere");
    fake.registry.store.log.clear();

    build();
    EXPECT_EQ(w.lbDesktopFile.items, desktop);
    EXPECT_EQ(w.lbDesktopFile.selected, 2);
    EXPECT_EQ(w.lbIEToolbarFile.items, toolbar);
    EXPECT_EQ(w.lbMsgrFile.items, msgr);
    EXPECT_EQ(w.lbMsgrFile.selected, -1);
    EXPECT_EQ(w.cbWallpaperStyle.value, 1);
    EXPECT_EQ(w.edtMsgrPath.value, "C:\\Program Files\\Messenger");
    EXPECT_EQ(fake.registry.store.log,
              (Items{"open " + kDesktopKey, "close", "open " + kToolbarKey, "close"}));
}

TEST_F(PictureListsTest, MessengerFolderIsReadOnlyWhileTheEditIsEmpty) {
    struct Case {
        std::string edit;
        std::optional<std::string> registryValue; // nullopt: the key is missing
        std::string expected;
    } cases[] = {
        {"", "C:\\M", "C:\\M"},
        {"", "", ""},
        {"", std::nullopt, ""},
        {"D:\\mine", "C:\\M", "D:\\mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit + " / " + c.registryValue.value_or("(no key)"));
        fake.registry.store.keys.clear();
        if (c.registryValue)
            fake.registry.store.set(kMessengerKey, "InstallationDirectory", *c.registryValue);
        w.edtMsgrPath.value = c.edit;
        build();
        EXPECT_EQ(w.edtMsgrPath.value, c.expected);
    }

    // A standard user may read the machine's keys but not change them: the folder is found all the same.
    fake.registry.store.set(kMessengerKey, "InstallationDirectory", "C:\\M");
    fake.registry.store.readOnlyKeys = {utf8Text().upper(kMessengerKey)};
    w.edtMsgrPath.value = "";
    build();
    EXPECT_EQ(w.edtMsgrPath.value, "C:\\M");

    // Every character as the registry holds it, whatever the code page spells.
    fake.registry.store.set(kMessengerKey, "InstallationDirectory", "C:\\café-☕");
    w.edtMsgrPath.value = "";
    build();
    EXPECT_EQ(w.edtMsgrPath.value, "C:\\café-☕");
}

TEST_F(PictureListsTest, WallpaperStyleFromTheRegistry) {
    struct Case {
        std::optional<std::string> style, tile; // nullopt: the value is missing
        int expected;                           // -2: the conversion error
    } cases[] = {
        {"0", "0", 0},
        {"0", "1", 1},
        {"2", "1", 2},
        {"1", std::nullopt, 1},
        {"5", "0", -1},
        {"0", "7", -1},
        {"0", "$2", 2},
        {"", "0", -2},
        {"0", "abc", -2},
        {"0", " 1", -2},
        // A profile where no style was ever chosen holds neither value: each reads as Windows' "0".
        {std::nullopt, "1", 1},
        {"0", std::nullopt, 0},
        {std::nullopt, std::nullopt, 0},
        // Fit, fill and span are no style of a box of three (Windows XP and Vista): it shows none.
        {"6", "0", -1},
        {"10", "0", -1},
        {"22", "0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.value_or("(missing)") + " / " + c.tile.value_or("(missing)"));
        auto& desktop = fake.registry.store.keys[utf8Text().upper(kDesktopKey)];
        desktop.clear();
        if (c.style) fake.registry.store.set(kDesktopKey, "WallpaperStyle", *c.style);
        if (c.tile) fake.registry.store.set(kDesktopKey, "TileWallpaper", *c.tile);
        w.cbWallpaperStyle.value = 1;
        if (c.expected == -2) {
            EXPECT_THROW(build(), ConversionError);
            EXPECT_EQ(w.cbWallpaperStyle.value, 1);
        } else {
            build();
            EXPECT_EQ(w.cbWallpaperStyle.value, c.expected);
        }
    }
}

// Tweak tools and deployment scripts store the style values as numbers (REG_DWORD): read as such.
TEST_F(PictureListsTest, StyleValuesStoredAsNumbers) {
    using testing::RegistryType;
    struct Case {
        std::string style;
        RegistryType styleType;
        std::string tile;
        RegistryType tileType;
        int expected;
    } cases[] = {
        {"2", RegistryType::Number, "0", RegistryType::Number, 2},
        {"0", RegistryType::Number, "1", RegistryType::Number, 1},
        {"0", RegistryType::Text, "1", RegistryType::Number, 1},
        {"0", RegistryType::Number, "0", RegistryType::Text, 0},
        {"0", RegistryType::Number, "-1", RegistryType::Number, -1},
        {"6", RegistryType::Number, "0", RegistryType::Number, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style + " / " + c.tile);
        fake.registry.store.set(kDesktopKey, "WallpaperStyle", c.style, c.styleType);
        fake.registry.store.set(kDesktopKey, "TileWallpaper", c.tile, c.tileType);
        w.cbWallpaperStyle.value = 1;
        w.lbDesktopFile.items.clear();
        build();
        EXPECT_EQ(w.cbWallpaperStyle.value, c.expected);
        EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "a.bmp", "b.bmp"}));
        EXPECT_EQ(w.lbDesktopFile.selected, 2);
    }
}

// A picture in use named through the environment (REG_EXPAND_SZ) is listed, selected and previewed by
// the path the system opens; the stored values keep their form.
TEST_F(PictureListsTest, PicturesInUseNamedThroughTheEnvironment) {
    auto& store = fake.registry.store;
    store.environment = {{"SYSTEMROOT", "C:\\Windows"}, {"PICS", "C:\\tb"}};
    store.set(kDesktopKey, "Wallpaper", "%SystemRoot%\\Web\\Wallpaper\\img0.jpg",
              testing::RegistryType::ExpandableText);
    store.set(kToolbarKey, "BackBitmap", "%pics%\\t1.bmp", testing::RegistryType::ExpandableText);
    fake.files.addFile("C:\\Windows\\Web\\Wallpaper\\img0.jpg");
    std::string previewed;
    w.lbDesktopFile.onClick = [&](testing::MemoryList& list) { previewed = selectedPicture(list); };

    build();
    EXPECT_EQ(w.lbDesktopFile.items,
              (Items{none, "a.bmp", "b.bmp", "C:\\Windows\\Web\\Wallpaper\\img0.jpg"}));
    EXPECT_EQ(w.lbDesktopFile.selected, 3);
    EXPECT_EQ(previewed, "C:\\Windows\\Web\\Wallpaper\\img0.jpg");
    // In the toolbar's own folder: selected by its bare name.
    EXPECT_EQ(w.lbIEToolbarFile.items, (Items{none, "t1.bmp"}));
    EXPECT_EQ(w.lbIEToolbarFile.selected, 1);
    EXPECT_EQ(store.get(kDesktopKey, "Wallpaper"), "%SystemRoot%\\Web\\Wallpaper\\img0.jpg");
    EXPECT_EQ(store.get(kToolbarKey, "BackBitmap"), "%pics%\\t1.bmp");

    // A variable that is not set stays as written, as the system leaves it.
    store.set(kDesktopKey, "Wallpaper", "%NoSuch%\\x.bmp", testing::RegistryType::ExpandableText);
    build();
    EXPECT_EQ(w.lbDesktopFile.items.back(), "%NoSuch%\\x.bmp");
}

TEST_F(PictureListsTest, FitFillAndSpanSelectTheirEntriesWhereTheBoxOffersThem) {
    const struct {
        const char* style;
        int expectedOfFive, expectedOfSix; // Windows 7; Windows 8 and later
    } cases[] = {
        {"6", 3, 3}, {"10", 4, 4}, {"22", -1, 5}, {"2", 2, 2}, {"3", -1, -1}, {"7", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        fake.registry.store.set(kDesktopKey, "WallpaperStyle", c.style);
        fake.registry.store.set(kDesktopKey, "TileWallpaper", "0");
        w.cbWallpaperStyle.itemCount = 5;
        build();
        EXPECT_EQ(w.cbWallpaperStyle.value, c.expectedOfFive);
        w.cbWallpaperStyle.itemCount = 6;
        build();
        EXPECT_EQ(w.cbWallpaperStyle.value, c.expectedOfSix);
    }
}

// Vista and later: one search of the folder, the desktop's picture kinds kept in its order, whatever the
// letter case; the toolbar stays with bitmaps, Messenger with GIF files.
TEST_F(PictureListsTest, DesktopListHoldsEveryPictureKindTheDesktopTakes) {
    for (const char* path : {"C:\\desk\\c.jpg", "C:\\desk\\D.JPG", "C:\\desk\\e.png", "C:\\desk\\f.gif",
                             "C:\\desk\\g.Tiff", "C:\\desk\\h.ico", "C:\\tb\\t2.jpg", "C:\\msgr\\m3.jpg"})
        fake.files.addFile(path);
    fake.wallpaper.desktop.encodedPictures = true;
    fake.registry.store.set(kDesktopKey, "Wallpaper", "C:\\desk\\e.png");
    fake.files.searches.clear();

    build();

    EXPECT_EQ(w.lbDesktopFile.items,
              (Items{none, "a.bmp", "b.bmp", "c.jpg", "D.JPG", "e.png", "f.gif", "g.Tiff"}));
    EXPECT_EQ(w.lbDesktopFile.selected, 5);
    EXPECT_EQ(w.lbIEToolbarFile.items, (Items{none, "t1.bmp", "D:\\else\\t.bmp"}));
    EXPECT_EQ(w.lbMsgrFile.items, (Items{keep, "m1.gif", "m2.gif"}));
    EXPECT_EQ(fake.files.searches, (Items{"C:\\desk\\*", "C:\\tb\\*.bmp", "C:\\msgr\\*.gif"}));

    // A system whose decoders read WebP and no JPEG: its kinds.
    testing::FakePictureDecoder decoders;
    decoders.extensions = {"png", "webp"};
    services.pictures = &decoders;
    fake.files.addFile("C:\\desk\\w.WEBP");
    build();
    EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "a.bmp", "b.bmp", "e.png", "w.WEBP"}));
    // An unattended run lists what its pick can put in place, whatever the decoders say, without asking.
    BuildPictureLists(view, services, DesktopKinds::Pickable);
    EXPECT_EQ(w.lbDesktopFile.items,
              (Items{none, "a.bmp", "b.bmp", "c.jpg", "D.JPG", "e.png", "f.gif", "g.Tiff"}));
    services.pictures = nullptr;

    // Windows XP: bitmaps only, found as before.
    fake.wallpaper.desktop.encodedPictures = false;
    fake.registry.store.set(kDesktopKey, "Wallpaper", "C:\\desk\\b.bmp");
    build();
    EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "a.bmp", "b.bmp"}));
}

TEST_F(PictureListsTest, MissingDesktopKeyReadsAsCentredAndNoWallpaper) {
    fake.registry.store.keys.erase(utf8Text().upper(kDesktopKey));
    build();
    EXPECT_EQ(w.cbWallpaperStyle.value, 0);
    EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "a.bmp", "b.bmp"}));
    EXPECT_EQ(w.lbDesktopFile.selected, 0);
}

TEST_F(PictureListsTest, StyleThatIsNoNumberEmptiesOnlyTheDesktopList) {
    w.lbDesktopFile.items = {none, "old.bmp"};
    w.lbDesktopFile.selected = 1;
    w.lbIEToolbarFile.items = {none, "old-tb.bmp"};
    w.lbIEToolbarFile.selected = 1;
    w.lbMsgrFile.items = w.lbMsgrLogoFile.items = {keep, "old.gif"};
    w.lbMsgrLogoFile.selected = 1;
    w.cbWallpaperStyle.value = 2;
    fake.registry.store.set(kDesktopKey, "TileWallpaper", "tiled");

    try {
        build();
        FAIL() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'tiled' is not a valid integer value");
    }
    EXPECT_EQ(w.lbDesktopFile.items, Items{});
    EXPECT_EQ(w.lbDesktopFile.selected, -1);
    EXPECT_EQ(w.cbWallpaperStyle.value, 2);
    EXPECT_EQ(w.lbIEToolbarFile.items, (Items{none, "old-tb.bmp"}));
    EXPECT_EQ(w.lbIEToolbarFile.selected, 1);
    EXPECT_EQ(w.lbMsgrFile.items, (Items{keep, "old.gif"}));
    EXPECT_EQ(w.lbMsgrLogoFile.selected, 1);
    EXPECT_EQ(w.lbDesktopFile.clicks + w.lbIEToolbarFile.clicks, 0);
    EXPECT_EQ(fake.files.searches, Items{});
    EXPECT_EQ(fake.registry.store.liveObjects, 0);
}

TEST_F(PictureListsTest, RegistryReadErrorTouchesNoList) {
    struct Case {
        std::string key, name;
    } cases[] = {{kDesktopKey, "WallpaperStyle"},
                 {kDesktopKey, "Wallpaper"},
                 {kToolbarKey, "BackBitmap"},
                 {kMessengerKey, "InstallationDirectory"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.registry.store.keys.clear();
        prepare();
        fake.registry.store.set(c.key, c.name, std::string("\x01\0\0\0", 4), testing::RegistryType::Other);
        w.lbDesktopFile.items = {"old"};
        w.lbMsgrFile.items = {"old"};
        try {
            build();
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "'" + c.name + "'" + " のデータ型が不正です");
        }
        EXPECT_EQ(w.lbDesktopFile.items, Items{"old"});
        EXPECT_EQ(w.lbMsgrFile.items, Items{"old"});
        EXPECT_EQ(w.edtMsgrPath.value, "");
        EXPECT_EQ(fake.registry.store.liveObjects, 0);
    }
}

TEST_F(PictureListsTest, PictureInUseRule) {
    const std::string soDir = "C:\\" + so + "\\", hyoDir = "C:\\" + hyo + "\\";
    struct Case {
        std::string folder, current;
        Items expected;
        int selected;
        std::string search;
    } cases[] = {
        {"C:\\desk", "C:\\desk\\b.bmp", {none, "a.bmp", "b.bmp"}, 2, "C:\\desk\\*.bmp"},
        {"C:\\desk\\", "C:\\desk\\b.bmp", {none, "a.bmp", "b.bmp"}, 2, "C:\\desk\\*.bmp"},
        {"C:\\desk", "C:\\desk\\B.BMP", {none, "a.bmp", "b.bmp"}, 2, "C:\\desk\\*.bmp"},
        // A sub-folder, or a folder text in another letter case, is another folder.
        {"C:\\desk",
         "C:\\desk\\sub\\b.bmp",
         {none, "a.bmp", "b.bmp", "C:\\desk\\sub\\b.bmp"},
         3,
         "C:\\desk\\*.bmp"},
        {"C:\\Desk", "C:\\desk\\b.bmp", {none, "a.bmp", "b.bmp", "C:\\desk\\b.bmp"}, 3, "C:\\Desk\\*.bmp"},
        // In the folder but not listed: nothing selected, nothing appended.
        {"C:\\desk", "C:\\desk\\gone.bmp", {none, "a.bmp", "b.bmp"}, -1, "C:\\desk\\*.bmp"},
        {"C:\\desk", "C:\\desk\\note.txt", {none, "a.bmp", "b.bmp"}, -1, "C:\\desk\\*.bmp"},
        {"C:\\desk", "", {none, "a.bmp", "b.bmp"}, 0, "C:\\desk\\*.bmp"},
        {"C:\\desk", "b.bmp", {none, "a.bmp", "b.bmp", "b.bmp"}, 3, "C:\\desk\\*.bmp"},
        {"C:\\nowhere", "D:\\p.bmp", {none, "D:\\p.bmp"}, 1, "C:\\nowhere\\*.bmp"},
        // An empty folder text searches the root of the current drive.
        {"", "\\r.bmp", {none, "r.bmp"}, 1, "\\*.bmp"},
        // Trail bytes 0x5C are no backslashes.
        {"C:\\" + so, soDir + hyo + ".bmp", {none, hyo + ".bmp"}, 1, soDir + "*.bmp"},
        {hyoDir, hyoDir + so + ".bmp", {none, so + ".bmp"}, 1, hyoDir + "*.bmp"},
        {"C:\\" + so, "C:\\" + so + ".bmp", {none, hyo + ".bmp", "C:\\" + so + ".bmp"}, 2, soDir + "*.bmp"},
    };
    fake.files.addFile("\\r.bmp");
    fake.files.addFile(soDir + hyo + ".bmp");
    fake.files.addFile(hyoDir + so + ".bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " / " + c.current);
        w.edtDesktopFileDir.value = c.folder;
        w.edtIEToolbarFileDir.value = c.folder;
        fake.registry.store.set(kDesktopKey, "Wallpaper", c.current);
        fake.registry.store.set(kToolbarKey, "BackBitmap", c.current);
        fake.files.searches.clear();
        build();
        EXPECT_EQ(w.lbDesktopFile.items, c.expected);
        EXPECT_EQ(w.lbDesktopFile.selected, c.selected);
        EXPECT_EQ(w.lbIEToolbarFile.items, c.expected);
        EXPECT_EQ(w.lbIEToolbarFile.selected, c.selected);
        EXPECT_EQ(fake.files.searches.at(0), c.search);
    }
}

TEST_F(PictureListsTest, APictureInUseIsNamedByEveryCharacterOfItsName) {
    // Names no code page spells whole: the entries name those very files, never a "?" or a look-alike.
    fake.files.addFile("C:\\tb\\cafe-☕.bmp");
    fake.registry.store.set(kDesktopKey, "Wallpaper", "D:\\café-☕.bmp");
    fake.registry.store.set(kToolbarKey, "BackBitmap", "C:\\tb\\cafe-☕.bmp");
    build();
    EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "a.bmp", "b.bmp", "D:\\café-☕.bmp"}));
    EXPECT_EQ(w.lbDesktopFile.selected, 3);
    EXPECT_EQ(w.lbIEToolbarFile.items, (Items{none, "t1.bmp", "cafe-☕.bmp"}));
    EXPECT_EQ(w.lbIEToolbarFile.selected, 2);
}

TEST_F(PictureListsTest, EntriesNameTheFileTheyWereListedFromAfterTheFolderTextIsEdited) {
    build();
    w.lbDesktopFile.selected = 1;
    w.lbMsgrFile.selected = w.lbMsgrLogoFile.selected = 2;
    // Edited on the options page; the lists are rebuilt only when the page is left.
    w.edtDesktopFileDir.value = "C:\\tb";
    w.edtMsgrFileDir.value = "D:\\";
    EXPECT_EQ(selectedPicture(w.lbDesktopFile), "C:\\desk\\a.bmp");
    EXPECT_EQ(selectedPicture(w.lbMsgrFile), "C:\\msgr\\m2.gif");
    EXPECT_EQ(selectedPicture(w.lbMsgrLogoFile), "C:\\msgr\\m2.gif");

    // A picture of the edited folder is no entry of the list: it is added by its full path.
    fake.dialogs.fileAnswers = {"C:\\tb\\t1.bmp", "C:\\desk\\b.bmp"};
    browseForPicture(w.lbDesktopFile, FileDialogKind::Bitmap, services);
    EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "a.bmp", "b.bmp", "C:\\tb\\t1.bmp"}));
    EXPECT_EQ(w.lbDesktopFile.selected, 3);
    browseForPicture(w.lbDesktopFile, FileDialogKind::Bitmap, services);
    EXPECT_EQ(w.lbDesktopFile.selected, 2);

    build();
    EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "t1.bmp", "C:\\desk\\b.bmp"}));
    w.lbDesktopFile.selected = 1;
    EXPECT_EQ(selectedPicture(w.lbDesktopFile), "C:\\tb\\t1.bmp");
}

TEST_F(PictureListsTest, ClicksOfTheBuildAndOfACancelledBrowseShowPicturesTheUserDidNotPick) {
    using enum ClickReason;
    using Reasons = std::vector<ClickReason>;
    build();
    EXPECT_EQ(w.lbDesktopFile.clickReasons, Reasons{ProgramShows});
    EXPECT_EQ(w.lbIEToolbarFile.clickReasons, Reasons{ProgramShows});

    // A build that stops at an error leaves nothing behind for the user's next click.
    fake.registry.store.set(kDesktopKey, "WallpaperStyle", "fill");
    EXPECT_THROW(build(), ConversionError);
    fake.dialogs.fileAnswers = {"E:\\p\\q.bmp"};
    browseForPicture(w.lbIEToolbarFile, FileDialogKind::Bitmap, services);
    EXPECT_EQ(w.lbIEToolbarFile.clickReasons, (Reasons{ProgramShows, UserPicked}));

    // A cancelled browse shows again the selection that was there, which the user did not pick now.
    fake.dialogs.fileAnswers = {""};
    browseForPicture(w.lbDesktopFile, FileDialogKind::Bitmap, services);
    EXPECT_EQ(w.lbDesktopFile.clickReasons, (Reasons{ProgramShows, ProgramShows}));
}

// What each browse button of the window hands over: its list and its dialog.
struct Browse {
    testing::MemoryList testing::MemoryMainWindow::*list;
    FileDialogKind kind;
};
using W = testing::MemoryMainWindow;
const Browse desktopFile{&W::lbDesktopFile, FileDialogKind::Bitmap};
const Browse toolbarFile{&W::lbIEToolbarFile, FileDialogKind::Bitmap};
const Browse msgrFile{&W::lbMsgrFile, FileDialogKind::Gif};
const Browse msgrLogoFile{&W::lbMsgrLogoFile, FileDialogKind::Gif};

// A target the system does not have: its page says so in place of its prompt, and its permission box
// (tick kept) cannot be changed; with the target there the page is as before. Messenger is there when
// its folder is on the options page or in the registry; the toolbar when its key exists (with or
// without a picture). A later build follows the options page.
TEST_F(PictureListsTest, PagesOfTargetsTheSystemDoesNotHaveSaySo) {
    auto& keys = fake.registry.store.keys;
    const struct {
        std::string messengerFolder; // in the registry; none: no key
        std::string optionsFolder;   // edtMsgrPath
        bool toolbarKey;
        bool messenger, toolbar;
    } cases[] = {
        {"C:\\Program Files\\Messenger", "", true, true, true},
        {"", "", false, false, false},            // neither key
        {"", "D:\\msn", false, true, false},      // typed on the options page
        {"(empty value)", "", true, false, true}, // a key whose folder is empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messengerFolder + "|" + c.optionsFolder);
        prepare();
        keys.clear();
        if (!c.messengerFolder.empty())
            fake.registry.store.set(kMessengerKey, "InstallationDirectory",
                                    c.messengerFolder == "(empty value)" ? "" : c.messengerFolder);
        if (c.toolbarKey) fake.registry.store.addKey(kToolbarKey);
        w.edtMsgrPath.value = c.optionsFolder;
        w.chkPermitChangeMsgr.value = w.chkPermitChangeIETbar.value = true;
        build();
        EXPECT_EQ(w.lblMsgrAbsent.value, c.messenger ? "" : kNoMessenger);
        EXPECT_EQ(w.chkPermitChangeMsgr.isEnabled, c.messenger);
        EXPECT_EQ(w.lblIEToolbarAbsent.value, c.toolbar ? "" : kNoToolbar);
        EXPECT_EQ(w.chkPermitChangeIETbar.isEnabled, c.toolbar);
        EXPECT_TRUE(w.chkPermitChangeMsgr.value && w.chkPermitChangeIETbar.value);
    }
    // The folder typed on the options page since: the next build finds Messenger there.
    w.edtMsgrPath.value = "E:\\msn";
    build();
    EXPECT_EQ(w.lblMsgrAbsent.value, "");
    EXPECT_TRUE(w.chkPermitChangeMsgr.isEnabled);
}

// A browse opens where the user's pictures are: the list's folder as it was built (not the edit's text
// since), or the folder of a selected picture that lies elsewhere.
TEST_F(PictureListsTest, BrowsingOpensInTheListsFolderOrThatOfThePictureSelected) {
    build();
    w.edtIEToolbarFileDir.value = "C:\\typed since";
    const struct {
        Browse button;
        int selected;
        std::string start;
    } cases[] = {
        {desktopFile, 1, "C:\\desk"},  // a bare name: the list's folder
        {desktopFile, 0, "C:\\desk"},  // the pseudo-entry
        {desktopFile, -1, "C:\\desk"}, // nothing selected
        {toolbarFile, 2, "D:\\else"},  // the picture in use, elsewhere: its folder
        {toolbarFile, 1, "C:\\tb"},    // the folder built from, not the edit's text since
        {msgrFile, 1, "C:\\msgr"},     {msgrLogoFile, -1, "C:\\msgr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + " " + std::to_string(c.selected));
        (w.*c.button.list).selected = c.selected;
        fake.dialogs.shown.clear();
        browseForPicture(w.*c.button.list, c.button.kind, services);
        ASSERT_EQ(fake.dialogs.shown.size(), 1u);
        EXPECT_EQ(fake.dialogs.shown[0].extra, c.start);
    }
}

TEST_F(PictureListsTest, BrowsingSelectsOrAppendsThePicture) {
    struct Case {
        Browse button;
        std::string answer; // "" cancels
        std::string dialog;
        testing::MemoryList testing::MemoryMainWindow::*list;
        Items expected;
        int selected;
    } cases[] = {
        {desktopFile,
         "C:\\desk\\a.bmp",
         "open-picture",
         &testing::MemoryMainWindow::lbDesktopFile,
         {none, "a.bmp", "b.bmp"},
         1},
        // Put into the folder after the build: not listed, so nothing selected and nothing added.
        {desktopFile,
         "C:\\desk\\new.bmp",
         "open-picture",
         &testing::MemoryMainWindow::lbDesktopFile,
         {none, "a.bmp", "b.bmp"},
         -1},
        {desktopFile,
         "C:\\Desk\\a.bmp",
         "open-picture",
         &testing::MemoryMainWindow::lbDesktopFile,
         {none, "a.bmp", "b.bmp", "C:\\Desk\\a.bmp"},
         3},
        {desktopFile,
         "",
         "open-picture",
         &testing::MemoryMainWindow::lbDesktopFile,
         {none, "a.bmp", "b.bmp"},
         0},
        {toolbarFile,
         "E:\\p\\q.bmp",
         "open-picture",
         &testing::MemoryMainWindow::lbIEToolbarFile,
         {none, "t1.bmp", "D:\\else\\t.bmp", "E:\\p\\q.bmp"},
         3},
        {toolbarFile,
         "d:\\ELSE\\T.bmp",
         "open-picture",
         &testing::MemoryMainWindow::lbIEToolbarFile,
         {none, "t1.bmp", "D:\\else\\t.bmp"},
         2},
        {msgrFile,
         "E:\\g\\q.gif",
         "open-gif",
         &testing::MemoryMainWindow::lbMsgrFile,
         {keep, "m1.gif", "m2.gif", "E:\\g\\q.gif"},
         3},
        {msgrLogoFile,
         "C:\\msgr\\m2.gif",
         "open-gif",
         &testing::MemoryMainWindow::lbMsgrLogoFile,
         {keep, "m1.gif", "m2.gif"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        build();
        const Items msgrBefore = w.lbMsgrFile.items, logoBefore = w.lbMsgrLogoFile.items;
        testing::MemoryList& list = w.*c.list;
        const int clicks = list.clicks;
        list.selected = 0;
        fake.dialogs.shown.clear();
        fake.dialogs.fileAnswers = {c.answer};

        browseForPicture(w.*c.button.list, c.button.kind, services);
        ASSERT_EQ(fake.dialogs.shown.size(), 1u);
        EXPECT_EQ(fake.dialogs.shown[0].kind, c.dialog);
        EXPECT_EQ(list.items, c.expected);
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_EQ(list.clicks, clicks + 1);
        // The two Messenger lists are separate after a build.
        if (&list != &w.lbMsgrFile) {
            EXPECT_EQ(w.lbMsgrFile.items, msgrBefore);
        }
        if (&list != &w.lbMsgrLogoFile) {
            EXPECT_EQ(w.lbMsgrLogoFile.items, logoBefore);
        }
    }
}

TEST_F(PictureListsTest, BrowsingTheSamePictureTwiceListsItOnce) {
    build();
    fake.dialogs.fileAnswers = {"E:\\p\\q.bmp", "e:\\P\\Q.BMP"};
    browseForPicture(w.lbDesktopFile, FileDialogKind::Bitmap, services);
    w.lbDesktopFile.selected = 0;
    browseForPicture(w.lbDesktopFile, FileDialogKind::Bitmap, services);
    EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "a.bmp", "b.bmp", "E:\\p\\q.bmp"}));
    EXPECT_EQ(w.lbDesktopFile.selected, 3);
}

// Three monitors of different sizes: one showing a picture of the desktop folder, one a picture from
// elsewhere, one none.
TEST_F(PictureListsTest, EachMonitorsPictureIsReadBackAndShownWhenItsMonitorIsChosen) {
    fake.monitors.attach({{1920, 1080}, {1280, 1024}, {800, 600}},
                         {"C:\\desk\\a.bmp", "D:\\else\\p.bmp", ""});
    std::vector<std::pair<int, ClickReason>> clicks; // selection and reason at each click
    w.lbDesktopFile.onClick = [&](testing::MemoryList& list) {
        clicks.emplace_back(list.selected, list.clickReasons.back());
    };
    build();

    EXPECT_EQ(w.cbMonitor.items,
              (Items{"すべてのモニター", "1: 1920 x 1080 (メイン)", "2: 1280 x 1024", "3: 800 x 600"}));
    EXPECT_TRUE(w.cbMonitor.shown);
    EXPECT_EQ(w.cbMonitor.value, 0);
    ASSERT_EQ(view.monitors.size(), 3u);
    EXPECT_EQ(view.monitors[1].current, "D:\\else\\p.bmp");
    // The monitors show different pictures: "すべてのモニター" selects none of them.
    EXPECT_EQ(w.lbDesktopFile.selected, -1);

    const struct {
        int chosen;
        int selected;
        Items items;
    } choices[] = {
        {1, 1, {none, "a.bmp", "b.bmp"}},
        {2, 3, {none, "a.bmp", "b.bmp", "D:\\else\\p.bmp"}},
        {3, 0, {none, "a.bmp", "b.bmp", "D:\\else\\p.bmp"}},
        {2, 3, {none, "a.bmp", "b.bmp", "D:\\else\\p.bmp"}}, // appended once
        {0, -1, {none, "a.bmp", "b.bmp", "D:\\else\\p.bmp"}},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.chosen);
        clicks.clear();
        w.cbMonitor.setItemIndex(c.chosen);
        chooseMonitor(view);
        EXPECT_EQ(w.lbDesktopFile.items, c.items);
        // The chosen monitor's picture is the program's showing, not the user's pick.
        EXPECT_EQ(clicks,
                  (std::vector<std::pair<int, ClickReason>>{{c.selected, ClickReason::ProgramShows}}));
    }
}

TEST_F(PictureListsTest, APickedPictureGoesToTheChosenMonitorOrToAll) {
    fake.monitors.attach({{1920, 1080}, {1280, 1024}}, {"C:\\desk\\a.bmp", "C:\\desk\\b.bmp"});
    build();
    // Monitor 2 is given a.bmp: both now show it, and "すべてのモニター" shows it too.
    w.cbMonitor.setItemIndex(2);
    chooseMonitor(view);
    w.lbDesktopFile.setItemIndex(1);
    pickForMonitor(view);
    EXPECT_EQ(view.monitors[1].picked, std::optional<std::string>("C:\\desk\\a.bmp"));
    EXPECT_EQ(view.monitors[0].picked, std::nullopt);
    w.cbMonitor.setItemIndex(0);
    chooseMonitor(view);
    EXPECT_EQ(w.lbDesktopFile.selected, 1);

    // "(なし)" for all: every monitor loses its picture, the one picked for monitor 2 included.
    w.lbDesktopFile.setItemIndex(0);
    pickForMonitor(view);
    EXPECT_EQ(view.pickedForAll, std::optional<std::string>(""));
    EXPECT_EQ(view.monitors[1].picked, std::nullopt);
    w.cbMonitor.setItemIndex(1);
    chooseMonitor(view);
    EXPECT_EQ(w.lbDesktopFile.selected, 0);

    // Nothing selected picks nothing; a new build forgets what was picked.
    w.lbDesktopFile.setItemIndex(-1);
    pickForMonitor(view);
    EXPECT_EQ(view.pickedForAll, std::optional<std::string>(""));
    build();
    EXPECT_EQ(view.pickedForAll, std::nullopt);
}

TEST_F(PictureListsTest, OneMonitorOrMonitorsSharingAPictureShowTheDesktopAsBefore) {
    const struct {
        std::vector<std::pair<int, int>> sizes;
        Items pictures;
        std::size_t monitors;
        int selected;
    } cases[] = {
        // No picture per monitor, or only one monitor: the registry's wallpaper, no choice.
        {{}, {}, 0, 2},
        {{{1920, 1080}}, {"C:\\desk\\a.bmp"}, 0, 2},
        // Every monitor shows the same picture: it is selected for all of them.
        {{{1920, 1080}, {1024, 768}}, {"C:\\desk\\a.bmp", "C:\\DESK\\A.BMP"}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizes.size());
        fake.monitors.attach(c.sizes, c.pictures);
        build();
        EXPECT_EQ(view.monitors.size(), c.monitors);
        EXPECT_EQ(w.cbMonitor.shown, c.monitors > 0);
        EXPECT_EQ(w.lbDesktopFile.selected, c.selected);
    }
    // A picture the system cannot tell reads as none.
    fake.monitors.attach({{1920, 1080}, {1024, 768}});
    fake.monitors.screens[1].picture.reset();
    build();
    EXPECT_EQ(view.monitors[1].current, "");
    EXPECT_EQ(w.lbDesktopFile.selected, 0);
}

} // namespace
} // namespace tolmarin

namespace tolmarin {
namespace {

TEST_F(PictureListsTest, ANewPictureIsListedSelectedAndShownWithThePicturesFromElsewhereKept) {
    build();
    w.lbDesktopFile.add("E:\\other\\x.bmp");
    w.lbDesktopFile.selected = 1;
    const int toolbarClicks = w.lbIEToolbarFile.clicks;
    fake.files.addFile("C:\\desk\\a_1920x1080.bmp");
    showNewPicture(view, view.lbDesktopFile, services, "C:\\desk\\a_1920x1080.bmp");

    EXPECT_EQ(w.lbDesktopFile.items, (Items{none, "a.bmp", "b.bmp", "a_1920x1080.bmp", "E:\\other\\x.bmp"}));
    EXPECT_EQ(w.lbDesktopFile.selected, 3);
    ASSERT_FALSE(w.lbDesktopFile.clickReasons.empty());
    EXPECT_EQ(w.lbDesktopFile.clickReasons.back(), ClickReason::UserPicked)
        << "the user made this picture: one that cannot be shown says why";
    // The toolbar's folder, for the toolbar list; the other lists are left as they were.
    fake.files.addFile("C:\\tb\\t1_468x30.bmp");
    showNewPicture(view, view.lbIEToolbarFile, services, "C:\\tb\\t1_468x30.bmp");
    EXPECT_EQ(w.lbIEToolbarFile.items, (Items{none, "t1.bmp", "t1_468x30.bmp", "D:\\else\\t.bmp"}));
    EXPECT_EQ(w.lbIEToolbarFile.selected, 2);
    EXPECT_EQ(w.lbIEToolbarFile.clicks, toolbarClicks + 1);
    EXPECT_EQ(w.lbDesktopFile.selected, 3);
}

} // namespace
} // namespace tolmarin
