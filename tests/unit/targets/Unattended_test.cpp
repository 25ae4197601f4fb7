#include "platform/StdRandom.h"
#include "support/FakeServices.h"
#include "support/MemoryControls.h"
#include "targets/Unattended.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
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

// A desktop list of pictures in its folder and monitors showing some of them ("" none).
struct MonitorDesk {
    testing::MemoryMainWindow w;
    MainView view = w.view();
    MonitorDesk(int pictures, const std::vector<std::string>& shown) {
        w.lbDesktopFile.add("(なし)");
        for (int i = 1; i <= pictures; ++i)
            w.lbDesktopFile.add("p" + std::to_string(i) + ".bmp");
        w.lbDesktopFile.setEntryFolder("C:\\desk");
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
            StdRandom random(seed);
            unattendedPicks(desk.view, random);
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
    testing::FakeRandom random;
    unattendedPicks(one.view, random);
    EXPECT_EQ(one.view.monitors[0].picked, std::nullopt);
    EXPECT_EQ(one.view.monitors[1].picked, std::optional<std::string>(p1));
}

TEST(UnattendedPicksTest, OnePictureOnAllMonitorsWhenTheSettingsSaySo) {
    MonitorDesk desk(3, {"C:\\desk\\p1.bmp", "C:\\desk\\p1.bmp"});
    desk.view.samePictureOnAllMonitors = true;
    desk.w.lbDesktopFile.selected = 1; // the picture they share
    testing::FakeRandom random;
    random.script = {0, 1};
    unattendedPicks(desk.view, random);
    EXPECT_EQ(desk.view.pickedForAll, std::optional<std::string>("C:\\desk\\p2.bmp"));
    for (const MainView::MonitorPicture& monitor : desk.view.monitors)
        EXPECT_EQ(monitor.picked, std::nullopt);
    // Monitors that show different pictures share nothing to avoid: any picture will do.
    MonitorDesk mixed(3, {"C:\\desk\\p1.bmp", "C:\\desk\\p2.bmp"});
    mixed.view.samePictureOnAllMonitors = true;
    random.script = {0};
    unattendedPicks(mixed.view, random);
    EXPECT_EQ(mixed.view.pickedForAll, std::optional<std::string>("C:\\desk\\p1.bmp"));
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

} // namespace
} // namespace tolmarin
