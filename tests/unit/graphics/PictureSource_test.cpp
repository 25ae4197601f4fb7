#include "graphics/PictureSource.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tolmarin {
namespace {

// A JPEG decoder's extents at 1/2, 1/4 and 1/8, rounded up.
std::vector<Extent> jpegScales(int width, int height) {
    std::vector<Extent> extents;
    for (int divisor : {2, 4, 8})
        extents.push_back({(width + divisor - 1) / divisor, (height + divisor - 1) / divisor});
    return extents;
}

TEST(ChooseReducedExtentTest, TheSmallestExtentNotBelowTheFittedOne) {
    const struct {
        std::vector<Extent> offered;
        Extent fitted;
        std::optional<Extent> expected;
    } cases[] = {
        {jpegScales(6000, 4000), {208, 138}, Extent{750, 500}},
        {jpegScales(1600, 1200), {207, 155}, Extent{400, 300}},
        {jpegScales(800, 600), {207, 155}, Extent{400, 300}},   // 1/4 would be 200 x 150, below
        {jpegScales(1664, 1248), {208, 156}, Extent{208, 156}}, // exactly the fitted extents
        {jpegScales(300, 200), {207, 138}, std::nullopt},       // even 1/2 is below: decode whole
        {jpegScales(2000, 20), {296, 2}, Extent{500, 5}},       // one direction decides
        {{{600, 10}, {300, 200}}, {297, 99}, Extent{300, 200}}, // a thin offer below in one direction
        {{}, {208, 156}, std::nullopt},                         // no scaled decoding (Wine, PNG)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fitted.width << "x" << c.fitted.height);
        EXPECT_EQ(chooseReducedExtent(c.offered, c.fitted), c.expected);
    }
}

} // namespace
} // namespace tolmarin
