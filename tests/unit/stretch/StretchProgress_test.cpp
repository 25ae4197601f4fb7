#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "stretch/StretchFilter.h"
#include "unit/stretch/StretchTestSupport.h"

namespace tolmarin {
namespace {

using testing::picture;
using testing::pixels;

// A clock the test moves by hand, or one that advances on every reading.
std::uint32_t now = 0;
std::uint32_t step = 0;
std::uint32_t fakeTick() {
    const std::uint32_t tick = now;
    now += step;
    return tick;
}

std::vector<int> delivered;
std::uint32_t timeSpentInProcedure = 0;
void record(std::int32_t percent) {
    delivered.push_back(percent);
    now += timeSpentInProcedure;
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        now = 0;
        step = 0;
        timeSpentInProcedure = 0;
        delivered.clear();
        setStretchTickSource(fakeTick);
    }
    void TearDown() override { setStretchTickSource(nullptr); }

    void at(std::uint32_t tick, int percent) {
        now = tick;
        ReportProgress(percent, record);
    }
};

TEST_F(ProgressTest, ThrottlesToOneReportPer50MsCountedFromTheLastDeliveryOrRestart) {
    at(1000, 0); // restart, never delivered
    at(1049, 10);
    at(1050, 20);
    at(1099, 30);
    at(1100, 40);
    at(1100, 0); // restart again
    at(1149, 50);
    at(1150, 60);
    EXPECT_EQ(delivered, (std::vector<int>{20, 40, 60}));
}

TEST_F(ProgressTest, TimeInsideTheProcedureDoesNotCount) {
    timeSpentInProcedure = 100;
    at(0, 0);
    at(50, 10);  // delivered; the procedure returns at 150
    at(199, 20); // 49 ms after the return
    at(200, 30);
    EXPECT_EQ(delivered, (std::vector<int>{10, 30}));
}

TEST_F(ProgressTest, DifferenceIsRightAcrossTheWrapOfTheTickCounter) {
    at(0xFFFFFFF0u, 0);
    at(0x00000010u, 10); // 32 ms later
    at(0x00000022u, 20); // 50 ms later
    EXPECT_EQ(delivered, (std::vector<int>{20}));
}

TEST_F(ProgressTest, NullProcedureIsNeverCalledAndLeavesTheClockAlone) {
    at(1000, 0);
    now = 5000;
    ReportProgress(0, nullptr);
    at(1060, 10);
    EXPECT_EQ(delivered, (std::vector<int>{10}));
}

// With a clock that moves 50 ms per reading every report is delivered, so the sequence shows each call.
std::vector<int> reportsOf(Bitmap bitmap, int width, int height, KernelSet kernel) {
    step = 50;
    delivered.clear();
    stretchGraphicWith(kernel, &bitmap, width, height, record);
    return delivered;
}

std::vector<KernelSet> kernels() {
    std::vector<KernelSet> all;
    for (KernelSet k : {KernelSet::plain, KernelSet::sse2, KernelSet::avx2}) {
        if (kernelSetRuns(k)) all.push_back(k);
    }
    return all;
}

TEST_F(ProgressTest, EachPassReportsItsLinesFromItsBase) {
    const Bitmap source = picture(20, 5, [](int x, int y, int) { return x * y; });
    struct Case {
        int width, height;
        std::vector<int> reports;
    };
    const Case cases[] = {
        // Widening: one report per destination column, 0 left out (it restarts the clock).
        {25, 5, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 50}},
        // Narrowing: one report per row.
        {10, 5, {12, 25, 37, 50}},
        // Heightening starts at 50; shortening restarts the clock with 0 and reports from 50.
        {20, 9, {50, 50, 56, 62, 68, 75, 81, 87, 93, 100}},
        {20, 3, {50, 75, 100}},
        // Shortening to one row reports the base value; narrowing a picture of one row reports nothing.
        {20, 1, {50}},
    };
    for (const Case& c : cases) {
        for (KernelSet kernel : kernels()) {
            EXPECT_EQ(reportsOf(source, c.width, c.height, kernel), c.reports) << c.width << "x" << c.height;
        }
    }
    const Bitmap row = picture(20, 1, [](int x, int, int) { return x; });
    for (KernelSet kernel : kernels()) {
        EXPECT_EQ(reportsOf(row, 7, 1, kernel), std::vector<int>{});
        EXPECT_EQ(reportsOf(row, 7, 3, kernel), (std::vector<int>{50, 50, 75, 100}));
    }
}

// Where both axes shrink, the fast filter runs the two passes together: after each destination row it
// reports what both have done, so the reports still rise from 0 to 100, and the plain filter reports
// each pass in turn.
TEST_F(ProgressTest, BothAxesShrinkingReportWhatBothPassesHaveDone) {
    const Bitmap source = picture(20, 5, [](int x, int y, int) { return x * y; });
    EXPECT_EQ(reportsOf(source, 10, 3, KernelSet::plain), (std::vector<int>{12, 25, 37, 50, 50, 75, 100}));
    const Bitmap tall = picture(20, 80, [](int x, int y, int) { return x * y; });
    for (KernelSet kernel : kernels()) {
        if (kernel == KernelSet::plain) continue;
        EXPECT_EQ(reportsOf(source, 10, 3, kernel), (std::vector<int>{50, 75, 100}));
        // A group of rows at a time: the width pass's share rises with the groups, the height pass's with
        // each row.
        const std::vector<int> reports = reportsOf(tall, 10, 5, kernel);
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << ::testing::PrintToString(reports);
        EXPECT_LT(reports.front(), 50) << ::testing::PrintToString(reports);
        EXPECT_EQ(reports.back(), 100);
    }
}

TEST_F(ProgressTest, HeightOnlyResizesReportNothingBelow50) {
    for (KernelSet kernel : kernels()) {
        for (const auto& reports :
             {reportsOf(picture(30, 40, [](int, int, int) { return 9; }), 30, 100, kernel),
              reportsOf(picture(30, 40, [](int, int, int) { return 9; }), 30, 7, kernel)}) {
            ASSERT_FALSE(reports.empty());
            for (int percent : reports)
                EXPECT_GE(percent, 50);
            EXPECT_EQ(reports.back(), 100);
        }
    }
}

TEST_F(ProgressTest, TheProcedureNeverChangesThePixels) {
    step = 50;
    for (KernelSet kernel : kernels()) {
        for (const auto& size : {std::pair{70, 13}, std::pair{9, 80}, std::pair{33, 33}}) {
            Bitmap with = picture(40, 30, [](int x, int y, int c) { return (x * 7 + y * 3 + c) % 256; });
            Bitmap without = with;
            stretchGraphicWith(kernel, &with, size.first, size.second, record);
            stretchGraphicWith(kernel, &without, size.first, size.second, nullptr);
            EXPECT_EQ(pixels(with), pixels(without));
        }
    }
}

} // namespace
} // namespace tolmarin
