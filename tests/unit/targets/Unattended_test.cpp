#include "platform/StdRandom.h"
#include "settings/Settings.h"
#include "support/FakeServices.h"
#include "support/MemoryControls.h"
#include "targets/Apply.h"
#include "targets/Unattended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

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

TEST(UnattendedPicksTest, SeedsOncePicksThreeListsInOrderAndClearsTheLogo) {
    testing::MemoryMainWindow w;
    MainView view = w.view();
    w.lbDesktopFile.assign(listOf(3, -1));
    w.lbMsgrFile.assign(listOf(4, -1));
    w.lbMsgrLogoFile.assign(listOf(4, -1));
    w.lbIEToolbarFile.assign(listOf(5, -1));
    w.lbDesktopFile.selected = 1;
    w.lbIEToolbarFile.selected = 0;
    w.lbMsgrLogoFile.selected = 2;

    testing::FakeRandom random;
    random.script = {0, 1, 2, 3};
    unattendedPicks(view, random);
    EXPECT_EQ(random.seeds, 1);
    // The desktop redraws once (0 + 1 is the picture in use), then Messenger, then the toolbar.
    EXPECT_EQ(random.ranges, (std::vector<int>{2, 2, 3, 4}));
    EXPECT_EQ(w.lbDesktopFile.selected, 2);
    EXPECT_EQ(w.lbMsgrFile.selected, 3);
    EXPECT_EQ(w.lbIEToolbarFile.selected, 4);
    EXPECT_EQ(w.lbMsgrLogoFile.selected, -1);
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
