#include "platform/StdRandom.h"
#include "settings/Settings.h"
#include "support/FakeServices.h"
#include "support/MemoryControls.h"
#include "support/PictureFiles.h"
#include "targets/Apply.h"
#include "targets/Unattended.h"
#include "unit/graphics/BmpWriter.h"
#include "view/MainView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tolmarin {
namespace {

testing::MemoryList listOf(int count, int selected) {
    testing::MemoryList list;
    for (int i = 0; i < count; ++i)
        list.add(std::string("entry ").append(std::to_string(i)));
    list.selected = selected;
    return list;
}

TEST(RandomPickTest, ChoiceTable) {
    struct Case {
        int count, selected;
        std::deque<int> draws;
        int expected;
        std::size_t drawsUsed;
    } cases[] = {
        {0, -1, {}, -1, 0},
        {1, 0, {}, 0, 0},
        {1, -1, {}, -1, 0},
        {2, 0, {}, 1, 0},
        {2, 1, {}, 1, 0},
        {2, -1, {}, -1, 0},
        // Three or more: draw from the pictures, again while the draw is the picture selected now.
        {3, 0, {0}, 1, 1},
        {3, -1, {1}, 2, 1},
        {3, 1, {0, 0, 1}, 2, 3},
        {5, 4, {3, 3, 0}, 1, 3},
        {5, 2, {3}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " entries, selected " + std::to_string(c.selected));
        testing::MemoryList list = listOf(c.count, c.selected);
        testing::FakeRandom random;
        random.script = c.draws;
        randomPick(list, random);
        EXPECT_EQ(list.selected, c.expected);
        EXPECT_EQ(random.ranges.size(), c.drawsUsed);
        for (int n : random.ranges)
            EXPECT_EQ(n, c.count - 1);
        EXPECT_EQ(list.clicks, 0);
    }
}

TEST(RandomPickTest, NeverThePseudoEntryNorThePictureInUseAndEvenlySpread) {
    for (int selected : {-1, 0, 2}) {
        SCOPED_TRACE(selected);
        int hits[5] = {};
        for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
            StdRandom random(seed);
            testing::MemoryList list = listOf(5, selected);
            randomPick(list, random);
            ASSERT_GE(list.selected, 1);
            ASSERT_NE(list.selected, selected);
            ++hits[list.selected];
        }
        const int choices = selected == 2 ? 3 : 4;
        for (int i = 1; i < 5; ++i) {
            if (i == selected) continue;
            EXPECT_NEAR(hits[i], 3000 / choices, 3000 / choices / 5) << "entry " << i;
        }
    }
}

// A list of a folder: the pseudo-entry, then the files by name, each put in the folder with its
// content.
void listFolder(testing::MemoryList& list, testing::FakeFileSystem& files, const std::string& folder,
                const std::vector<std::pair<std::string, std::string>>& pictures, int selected = -1) {
    list.clear();
    list.setEntryFolder(folder);
    list.add("(なし)");
    for (const auto& [name, content] : pictures) {
        list.add(name);
        files.addFile(folder + "\\" + name, content);
    }
    list.selected = selected;
}

std::string goodBitmap() {
    return testing::writeBmp({.width = 2, .height = 2, .pixels = std::string(16, 'p')});
}

TEST(UnattendedPicksTest, SeedsOncePicksThreeListsInOrderAndClearsTheLogo) {
    testing::FakeServices fakes;
    Services services = fakes.services();
    testing::MemoryMainWindow w;
    MainView view = w.view();
    const std::string gif = testing::gifFile(4, 4);
    listFolder(w.lbDesktopFile, fakes.files, "C:\\desk", {{"a.bmp", goodBitmap()}, {"b.bmp", goodBitmap()}},
               1);
    listFolder(w.lbMsgrFile, fakes.files, "C:\\msgr", {{"a.gif", gif}, {"b.gif", gif}, {"c.gif", gif}});
    w.lbMsgrLogoFile.assign(w.lbMsgrFile);
    w.lbMsgrLogoFile.selected = 2;
    listFolder(
        w.lbIEToolbarFile, fakes.files, "C:\\bar",
        {{"a.bmp", goodBitmap()}, {"b.bmp", goodBitmap()}, {"c.bmp", goodBitmap()}, {"d.bmp", goodBitmap()}},
        0);

    fakes.random.script = {0, 1, 2, 3};
    unattendedPicks(view, services);
    EXPECT_EQ(fakes.random.seeds, 1);
    // The desktop redraws once (0 + 1 is the picture in use), then Messenger, then the toolbar.
    EXPECT_EQ(fakes.random.ranges, (std::vector<int>{2, 2, 3, 4}));
    EXPECT_EQ(w.lbDesktopFile.selected, 2);
    EXPECT_EQ(w.lbMsgrFile.selected, 3);
    EXPECT_EQ(w.lbIEToolbarFile.selected, 4);
    EXPECT_EQ(w.lbMsgrLogoFile.selected, -1);
}

// Whatever the draws, a run picks only what its target can show: a file whose name or content is of
// a kind the target does not take, empty, of random bytes, cut short or too large is left out, and
// stays listed. With nothing left the selection stays as it was, so the target keeps its picture.
TEST(UnattendedPicksTest, PicksOnlyPicturesTheTargetCanShow) {
    const std::string bitmap = goodBitmap(), gif = testing::gifFile(4, 4), png = testing::pngFile(4, 4);
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"empty.bmp", ""},
        {"noise.bmp", std::string(400, '\x7F')},
        {"cut.bmp", bitmap.substr(0, bitmap.size() - 3)},
        {"u.bmpx", bitmap}, // listed through its short name U~1.BMP
        {"png.bmp", png},   // a PNG named as a bitmap
        {"huge.bmp", testing::writeBmp({.width = 30000, .height = 30000})},
    };
    const struct {
        const char* what;
        bool encodedDesktop;
        std::vector<std::pair<std::string, std::string>> pictures;
        int selected;
        std::vector<int> picks; // the entries a pick may select
    } cases[] = {
        {"one good bitmap among broken ones", false, {}, -1, {7}},
        {"a new desktop takes the PNG too", true, {}, -1, {5, 7}},
        {"nothing left: the selection stays", false, {{"photo.jpg", testing::jpegFile(8, 8)}}, 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pictures = broken;
        if (c.pictures.empty())
            pictures.push_back({"good.bmp", bitmap});
        else
            pictures.insert(pictures.end(), c.pictures.begin(), c.pictures.end());
        for (std::uint32_t seed = 1; seed <= 30; ++seed) {
            testing::FakeServices fakes;
            fakes.random.generator.seed(seed);
            fakes.wallpaper.desktop.encodedPictures = c.encodedDesktop;
            Services services = fakes.services();
            testing::MemoryMainWindow w;
            MainView view = w.view();
            listFolder(w.lbDesktopFile, fakes.files, "C:\\desk", pictures, c.selected);
            unattendedPicks(view, services);
            ASSERT_NE(std::find(c.picks.begin(), c.picks.end(), w.lbDesktopFile.selected), c.picks.end())
                << "seed " << seed << " picked " << w.lbDesktopFile.selected;
            EXPECT_EQ(w.lbDesktopFile.count(), static_cast<int>(pictures.size()) + 1);
        }
    }

    // Messenger takes GIF files only, whole ones; the toolbar bitmaps only, whatever their names say.
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        testing::FakeServices fakes;
        fakes.random.generator.seed(seed);
        Services services = fakes.services();
        testing::MemoryMainWindow w;
        MainView view = w.view();
        listFolder(w.lbMsgrFile, fakes.files, "C:\\msgr",
                   {{"cut.gif", testing::gifFile(4, 4, 4, 4, false)},
                    {"bitmap.gif", bitmap},
                    {"ok.gif", gif},
                    {"empty.gif", ""}});
        listFolder(w.lbIEToolbarFile, fakes.files, "C:\\bar", broken);
        w.lbIEToolbarFile.add("good.bmp");
        fakes.files.addFile("C:\\bar\\good.bmp", bitmap);
        unattendedPicks(view, services);
        EXPECT_EQ(w.lbMsgrFile.selected, 3) << "seed " << seed;
        EXPECT_EQ(w.lbIEToolbarFile.selected, 7) << "seed " << seed;
    }
}

// Each entry is looked at once at most, however the draws fall.
TEST(RandomPickTest, AsksEachEntryOnceAndStopsWhenNoneIsLeft) {
    testing::MemoryList list = listOf(6, 2);
    testing::FakeRandom random;
    random.script = {3, 3, 0, 3, 4, 0, 2, 0, 3};
    std::vector<int> asked;
    randomPick(list, random, [&](int index) {
        asked.push_back(index);
        return false;
    });
    EXPECT_EQ(asked, (std::vector<int>{4, 1, 5, 3}));
    EXPECT_EQ(list.selected, 2);
}

// A desktop list of pictures in its folder and monitors showing some of them ("" none).
struct MonitorDesk {
    testing::FakeServices fakes;
    Services services = fakes.services();
    testing::MemoryMainWindow w;
    MainView view = w.view();
    MonitorDesk(int pictures, const std::vector<std::string>& shown) {
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 1; i <= pictures; ++i)
            files.push_back({"p" + std::to_string(i) + ".bmp", goodBitmap()});
        listFolder(w.lbDesktopFile, fakes.files, "C:\\desk", files);
        for (std::size_t m = 0; m < shown.size(); ++m)
            view.monitors.push_back(
                {Monitor{"m" + std::to_string(m + 1), 800, 600, m == 0}, shown[m], std::nullopt});
    }
};

TEST(UnattendedPicksTest, EachMonitorAnotherPictureThanItsOwnAndUnlikeTheOthersWhereTheListAllows) {
    const std::string p1 = "C:\\desk\\p1.bmp", p2 = "C:\\desk\\p2.bmp", p3 = "C:\\desk\\p3.bmp";
    const struct {
        int pictures;
        std::vector<std::string> shown;
        bool allDifferent;
    } cases[] = {
        {3, {p1, p2, p3}, true},
        {3, {p1, p1, ""}, true},
        {4, {p1, "D:\\elsewhere.bmp", p2}, true},
        // Two pictures for three monitors: each still changes.
        {2, {p1, p2, p1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pictures);
        for (std::uint32_t seed = 1; seed <= 200; ++seed) {
            MonitorDesk desk(c.pictures, c.shown);
            desk.fakes.random.generator.seed(seed);
            unattendedPicks(desk.view, desk.services);
            std::set<std::string> given;
            for (const MainView::MonitorPicture& monitor : desk.view.monitors) {
                ASSERT_TRUE(monitor.picked);
                ASSERT_NE(*monitor.picked, monitor.current);
                ASSERT_NE(*monitor.picked, "");
                given.insert(*monitor.picked);
            }
            if (c.allDifferent) {
                ASSERT_EQ(given.size(), c.shown.size());
            }
            EXPECT_EQ(desk.view.pickedForAll, std::nullopt);
        }
    }
    // One picture: a monitor that shows it keeps it, the others are given it.
    MonitorDesk one(1, {p1, ""});
    unattendedPicks(one.view, one.services);
    EXPECT_EQ(one.view.monitors[0].picked, std::nullopt);
    EXPECT_EQ(one.view.monitors[1].picked, std::optional<std::string>(p1));
}

TEST(UnattendedPicksTest, OnePictureOnAllMonitorsWhenTheSettingsSaySo) {
    MonitorDesk desk(3, {"C:\\desk\\p1.bmp", "C:\\desk\\p1.bmp"});
    desk.view.samePictureOnAllMonitors = true;
    desk.w.lbDesktopFile.selected = 1; // the picture they share
    desk.fakes.random.script = {0, 1};
    unattendedPicks(desk.view, desk.services);
    EXPECT_EQ(desk.view.pickedForAll, std::optional<std::string>("C:\\desk\\p2.bmp"));
    for (const MainView::MonitorPicture& monitor : desk.view.monitors)
        EXPECT_EQ(monitor.picked, std::nullopt);
    // Monitors that show different pictures share nothing to avoid: any picture will do.
    MonitorDesk mixed(3, {"C:\\desk\\p1.bmp", "C:\\desk\\p2.bmp"});
    mixed.view.samePictureOnAllMonitors = true;
    mixed.fakes.random.script = {0};
    unattendedPicks(mixed.view, mixed.services);
    EXPECT_EQ(mixed.view.pickedForAll, std::optional<std::string>("C:\\desk\\p1.bmp"));
}

// The per-monitor picks read the files as the one desktop's pick does: a broken file is never put on any
// monitor, and only the good ones count towards monitors that differ.
TEST(UnattendedPicksTest, NoMonitorIsGivenAPictureItCannotShow) {
    const std::string bitmap = goodBitmap();
    const std::string g1 = "C:\\desk\\g1.bmp", g2 = "C:\\desk\\g2.bmp", g3 = "C:\\desk\\g3.bmp";
    const struct {
        const char* what;
        int good;
        std::vector<std::string> shown;
        bool same;
        std::size_t distinct; // pictures given, all good; 0: nothing is given
    } cases[] = {
        {"three good ones for three monitors", 3, {g1, g2, g3}, false, 3},
        {"two good ones for three monitors", 2, {g1, g2, ""}, false, 2},
        {"one picture on all", 2, {g1, g1, g1}, true, 1},
        {"the one good picture on every monitor already", 1, {g1, g1}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t seed = 1; seed <= 50; ++seed) {
            MonitorDesk desk(0, c.shown);
            std::vector<std::pair<std::string, std::string>> files = {
                {"empty.bmp", ""},
                {"cut.bmp", bitmap.substr(0, bitmap.size() - 3)},
                {"png.bmp", testing::pngFile(4, 4)},
            };
            for (int i = 1; i <= c.good; ++i)
                files.insert(files.begin() + 2 * (i - 1), {"g" + std::to_string(i) + ".bmp", bitmap});
            listFolder(desk.w.lbDesktopFile, desk.fakes.files, "C:\\desk", files);
            desk.view.samePictureOnAllMonitors = c.same;
            desk.fakes.random.generator.seed(seed);
            unattendedPicks(desk.view, desk.services);
            std::set<std::string> given;
            if (desk.view.pickedForAll) given.insert(*desk.view.pickedForAll);
            for (const MainView::MonitorPicture& monitor : desk.view.monitors)
                if (monitor.picked) {
                    ASSERT_NE(*monitor.picked, monitor.current) << "seed " << seed;
                    given.insert(*monitor.picked);
                }
            for (const std::string& picture : given)
                ASSERT_TRUE(picture == g1 || picture == g2 || picture == g3)
                    << "seed " << seed << " gave " << picture;
            ASSERT_EQ(given.size(), c.distinct) << "seed " << seed;
        }
    }
}

TEST(StdRandomTest, UniformOverItsRange) {
    StdRandom random(7);
    int hits[3] = {};
    for (int i = 0; i < 30000; ++i) {
        const int value = random.below(3);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 3);
        ++hits[value];
    }
    for (int count : hits)
        EXPECT_NEAR(count, 10000, 500);
    EXPECT_EQ(random.below(1), 0);
}

TEST(StdRandomTest, ClockSeedsDifferFromRunToRun) {
    auto draws = [] {
        StdRandom random;
        std::vector<int> values;
        for (int i = 0; i < 4; ++i)
            values.push_back(random.below(1 << 30));
        return values;
    };
    const std::vector<int> first = draws();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(first, draws());
}

// An unattended run's exit code follows from what its Apply command and its settings' save did, not from
// the boxes shown on the way: the run as the window takes it (Apply, then the save at the close, each
// failure found by the program shown as its warning; an error is the toolkit's error box, not shown here).
TEST(UnattendedExitCodeTest, FollowsWhatTheRunDidNotTheBoxesShown) {
    using Items = std::vector<std::string>;
    const std::string exe = "C:\\prog\\tolmarin.exe";
    const std::string desktopKey = "HKCU\\Control Panel\\desktop";
    const struct Case {
        const char* name;
        std::function<void(testing::FakeServices&, testing::MemoryMainWindow&)> arrange;
        int code;
        Items boxes;
    } cases[] = {
        {"everything done", [](auto&, auto&) {}, 0, {}},
        {"nothing permitted",
         [](auto&, testing::MemoryMainWindow& w) {
             w.chkPermitChangeDesk.value = w.chkPermitChangeMsgr.value = false;
         },
         0,
         {}},
        {"Messenger's folder is not there: nothing to do",
         [](auto&, testing::MemoryMainWindow& w) { w.edtMsgrPath.value = "C:\\Nowhere"; },
         0,
         {}},
        {"wallpaper refused",
         [](testing::FakeServices& f, auto&) { f.wallpaper.result = false; },
         3,
         {"デスクトップの壁紙設定ができませんでした。"}},
        {"a folder the settings file cannot hold",
         [](auto&, testing::MemoryMainWindow& w) { w.edtIEToolbarFileDir.value = "D:\\Zoë-☕"; },
         3,
         {"次のフォルダは、名前に設定ファイルで扱えない文字が含まれているため、保存できませんでした。"
          "次回の起動では前の設定に戻ります。\r\nD:\\Zoë-☕"}},
        // A failure with no box of its own: the file that cannot be written is the toolkit's error box.
        {"settings not written",
         [&](testing::FakeServices& f, auto&) { f.files.refusedTargets.insert("C:\\PROG\\TOLMARIN.INI"); },
         3,
         {}},
        // The error ends the run before its save: it falls back to the window.
        {"registry write refused",
         [](testing::FakeServices& f, auto&) { f.registry.store.refusedWrites = {"WallpaperStyle"}; },
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeServices fake;
        testing::MemoryMainWindow w;
        fake.registry.store.set(desktopKey, "Wallpaper", "");
        fake.files.addFile("C:\\pics\\sky.bmp");
        fake.files.addFile("C:\\pics\\blue.gif");
        fake.files.addFile("C:\\msgr\\lvback.gif");
        w.edtDesktopFileDir.value = w.edtMsgrFileDir.value = w.edtIEToolbarFileDir.value = "C:\\pics";
        w.edtMsgrPath.value = "C:\\msgr";
        w.lbDesktopFile.items = {"(なし)", "sky.bmp"};
        w.lbMsgrFile.items = {"(変更しない)", "blue.gif"};
        w.lbDesktopFile.setEntryFolder("C:\\pics");
        w.lbMsgrFile.setEntryFolder("C:\\pics");
        w.lbDesktopFile.selected = w.lbMsgrFile.selected = 1;
        w.cbWallpaperStyle.value = 0;
        w.chkPermitChangeDesk.value = w.chkPermitChangeMsgr.value = true;
        c.arrange(fake, w);
        MainView view = w.view();
        Services services = fake.services();

        Outcomes outcomes = applyCommand(view, services);
        const bool ranToItsEnd =
            std::ranges::none_of(outcomes, [](const Outcome& o) { return bool(o.error); });
        if (ranToItsEnd) {
            outcomes.push_back(saveSettingsAtClose(view, fake.files, exe));
            warnOf(outcomes.back(), fake.dialogs);
        }
        EXPECT_EQ(unattendedExitCode(ranToItsEnd, outcomes), c.code);
        EXPECT_EQ(fake.dialogs.texts("warning"), c.boxes);
        EXPECT_EQ(fake.dialogs.shown.size(), c.boxes.size());
    }
}

} // namespace
} // namespace tolmarin
