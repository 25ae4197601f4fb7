// The reduction that takes a picture's rows as they are read, against the plain filter on the whole
// picture: any difference is a fault of the streaming code.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/Error.h"
#include "stretch/StreamingReduction.h"
#include "unit/stretch/StretchTestSupport.h"

namespace tolmarin {
namespace {

using testing::picture;
using testing::pixels;

enum class Order { topDown, bottomUp, shuffled };

// Hands the picture's rows over in groups of `group` (the last one shorter) in the given order.
Bitmap streamed(const Bitmap& source, int newWidth, int newHeight, KernelSet kernel, int group, Order order,
                std::mt19937& random) {
    StreamingReduction reduction(source.width(), source.height(), newWidth, newHeight, kernel);
    std::vector<int> starts;
    for (int y = 0; y < source.height(); y += group)
        starts.push_back(y);
    if (order == Order::bottomUp) std::reverse(starts.begin(), starts.end());
    if (order == Order::shuffled) std::shuffle(starts.begin(), starts.end(), random);
    for (int y : starts) {
        const int count = std::min(group, source.height() - y);
        std::vector<const std::uint8_t*> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(source.scanLine(y + i));
        reduction.addRows(y, rows.data(), count);
    }
    return reduction.finish();
}

void expectSameAsPlain(int width, int height, int newWidth, int newHeight, std::mt19937& random) {
    std::uniform_int_distribution<int> level(0, 255), coin(0, 1), groups(1, 40);
    const Bitmap noise = picture(width, height, [&](int, int, int) { return level(random); });
    const Bitmap extremes = picture(width, height, [&](int, int, int) { return coin(random) ? 255 : 0; });
    for (const Bitmap* source : {&noise, &extremes}) {
        Bitmap expected = *source;
        plain::StretchGraphic(&expected, newWidth, newHeight);
        for (KernelSet kernel : {KernelSet::plain, KernelSet::sse2, KernelSet::avx2}) {
            if (!kernelSetRuns(kernel)) continue;
            for (Order order : {Order::topDown, Order::bottomUp, Order::shuffled}) {
                const int group = order == Order::topDown ? 32 : groups(random);
                const Bitmap actual = streamed(*source, newWidth, newHeight, kernel, group, order, random);
                const std::string what =
                    std::to_string(width) + "x" + std::to_string(height) + " -> " + std::to_string(newWidth) +
                    "x" + std::to_string(newHeight) + " kernel " + std::to_string(static_cast<int>(kernel)) +
                    " group " + std::to_string(group) + " order " + std::to_string(static_cast<int>(order));
                ASSERT_EQ(actual.width(), newWidth) << what;
                ASSERT_EQ(actual.height(), newHeight) << what;
                ASSERT_EQ(pixels(actual), pixels(expected)) << what;
            }
        }
    }
}

TEST(StreamingReductionTest, SameBytesAsThePlainFilterOnTheWholePicture) {
    std::mt19937 random(77);
    const struct {
        int width, height, newWidth, newHeight;
    } cases[] = {
        {1, 1, 1, 1},         {1, 40, 1, 3},       {40, 1, 3, 1},      {7, 7, 6, 6},     {100, 33, 99, 32},
        {209, 156, 207, 155}, {300, 100, 207, 69}, {2000, 20, 296, 2}, {60, 60, 60, 7},  {60, 60, 7, 60},
        {641, 20, 10, 20},    {20, 641, 20, 10},   {385, 385, 6, 6},   {3000, 40, 6, 1}, {40, 3000, 5, 1},
        {90, 70, 5, 3},       {97, 65, 13, 31},    {1000, 37, 40, 5},
    };
    for (const auto& c : cases) {
        expectSameAsPlain(c.width, c.height, c.newWidth, c.newHeight, random);
        if (HasFatalFailure()) return;
    }
    std::uniform_int_distribution<int> extent(1, 150);
    for (int i = 0; i < 60; ++i) {
        const int width = extent(random), height = extent(random);
        std::uniform_int_distribution<int> newWidth(1, width), newHeight(1, height);
        expectSameAsPlain(width, height, newWidth(random), newHeight(random), random);
        if (HasFatalFailure()) return;
    }
}

// A picture whose rows end in one colour, with runs of rows all of it (what a run-length file leaves
// out): each row is given only up to where its colour starts, with noise past it that must not be read,
// or as part of a run of one colour, or whole; in pieces of any size and in any order. Levels of 0 and
// 255 only (extremes) find the sums on the edge of a level.
void expectPartRowsSameAsPlain(int width, int height, int newWidth, int newHeight, bool extremes,
                               std::mt19937& random) {
    std::uniform_int_distribution<int> noise(0, 255), coin(0, 1), pieces(1, 40), kind(0, 5);
    const auto level = [&] { return extremes ? 255 * coin(random) : noise(random); };
    const std::uint32_t rest = static_cast<std::uint32_t>(level() << 16 | level() << 8 | level());
    // Row y's own pixels end at ends[y]: runs of rows with none, rows that end anywhere, whole rows.
    std::vector<int> ends;
    while (static_cast<int>(ends.size()) < height) {
        const int k = kind(random);
        const int end = k < 2 ? 0 : k < 4 ? std::uniform_int_distribution<int>(0, width)(random) : width;
        ends.insert(ends.end(), k == 0 ? pieces(random) : 1, end);
    }
    ends.resize(static_cast<std::size_t>(height));
    const Bitmap source = picture(width, height, [&](int x, int y, int channel) {
        return x < ends[static_cast<std::size_t>(y)] ? level() : static_cast<int>(rest >> 8 * channel & 0xFF);
    });
    Bitmap given = source; // noise past each row's end
    for (int y = 0; y < height; ++y)
        for (int b = 3 * ends[static_cast<std::size_t>(y)]; b < 3 * width; ++b)
            given.scanLine(y)[b] = static_cast<std::uint8_t>(noise(random));
    Bitmap expected = source;
    plain::StretchGraphic(&expected, newWidth, newHeight);
    for (KernelSet kernel : {KernelSet::plain, KernelSet::sse2, KernelSet::avx2}) {
        if (!kernelSetRuns(kernel)) continue;
        std::vector<std::pair<int, int>> spans; // first row and count of each piece
        for (int y = 0; y < height; y += spans.back().second)
            spans.emplace_back(y, std::min(pieces(random), height - y));
        std::shuffle(spans.begin(), spans.end(), random);
        StreamingReduction reduction(width, height, newWidth, newHeight, kernel);
        for (auto [y, count] : spans) {
            const bool oneColour =
                std::all_of(ends.begin() + y, ends.begin() + y + count, [](int end) { return end == 0; });
            if (oneColour && kind(random) < 4) {
                reduction.addRowsOfColour(y, count, rest);
                continue;
            }
            const bool whole = kind(random) == 0; // the rows with their colour drawn out
            std::vector<const std::uint8_t*> rows;
            for (int i = 0; i < count; ++i)
                rows.push_back((whole ? source : given).scanLine(y + i));
            reduction.addRows(y, rows.data(), count, whole ? nullptr : ends.data() + y, rest);
        }
        const Bitmap actual = reduction.finish();
        const std::string what = std::to_string(width) + "x" + std::to_string(height) + " -> " +
                                 std::to_string(newWidth) + "x" + std::to_string(newHeight) + " kernel " +
                                 std::to_string(static_cast<int>(kernel)) + (extremes ? " extremes" : "");
        ASSERT_EQ(actual.width(), newWidth) << what;
        ASSERT_EQ(actual.height(), newHeight) << what;
        ASSERT_EQ(pixels(actual), pixels(expected)) << what;
    }
}

TEST(StreamingReductionTest, RowsGivenInPartAndRowsOfOneColourAsThePlainFilterOnTheWholePicture) {
    std::mt19937 random(31);
    const struct {
        int width, height, newWidth, newHeight;
    } cases[] = {
        {1, 1, 1, 1},       {40, 1, 3, 1},       {1, 60, 1, 3},     {60, 60, 60, 7},
        {60, 60, 7, 60},    {300, 100, 207, 69}, {641, 20, 10, 20}, {3000, 40, 6, 1},
        {2000, 90, 29, 13}, {97, 65, 13, 31},    {385, 385, 6, 6},  {500, 300, 7, 2},
    };
    for (const auto& c : cases) {
        for (bool extremes : {false, true}) {
            expectPartRowsSameAsPlain(c.width, c.height, c.newWidth, c.newHeight, extremes, random);
            if (HasFatalFailure()) return;
        }
    }
    std::uniform_int_distribution<int> extent(1, 150);
    for (int i = 0; i < 60; ++i) {
        const int width = extent(random), height = extent(random);
        std::uniform_int_distribution<int> newWidth(1, width), newHeight(1, height);
        expectPartRowsSameAsPlain(width, height, newWidth(random), newHeight(random), i % 2 == 0, random);
        if (HasFatalFailure()) return;
    }
}

TEST(StreamingReductionTest, RefusesWhatIsNoReductionOfTheWholePicture) {
    EXPECT_THROW(StreamingReduction(10, 10, 11, 5), ProgrammingError);
    EXPECT_THROW(StreamingReduction(10, 10, 5, 0), ProgrammingError);
    StreamingReduction reduction(10, 10, 5, 5);
    const std::uint8_t row[30] = {};
    const std::uint8_t* rows[] = {row, row};
    EXPECT_THROW(reduction.addRows(9, rows, 2), ProgrammingError); // past the bottom
    EXPECT_THROW(reduction.addRowsOfColour(9, 2, 0), ProgrammingError);
    reduction.addRows(0, rows, 2);
    EXPECT_THROW(reduction.finish(), ProgrammingError); // rows 2 to 9 never came
}

} // namespace
} // namespace tolmarin
