/*
 * Checks desktopAbilities by major.minor version: encodedPictures holds from 6.0 on, and the style
 * count is 3 up to 6.0, 5 at 6.1 and 6 from 6.2.
 */
#include "platform/WindowsVersion.h"

#include <gtest/gtest.h>

namespace tolmarin {
namespace {

TEST(DesktopAbilitiesTest, PictureKindsFromVistaFitAndFillFromSevenSpanFromEight) {
    const struct {
        WindowsVersion version;
        bool encodedPictures;
        int styles;
    } cases[] = {
        {{5, 1}, false, 3}, // XP
        {{5, 2}, false, 3}, // XP x64, Server 2003
        {{6, 0}, true, 3},  // Vista
        {{6, 1}, true, 5},  // 7
        {{6, 2}, true, 6},  // 8
        {{6, 3}, true, 6},  // 8.1
        {{10, 0}, true, 6}, // 10 and 11
    };
    for (const auto& c : cases) {
        // Labels each failure with its version.
        SCOPED_TRACE(::testing::Message() << c.version.major << "." << c.version.minor);
        const DesktopAbilities abilities = desktopAbilities(c.version);
        EXPECT_EQ(abilities.encodedPictures, c.encodedPictures);
        EXPECT_EQ(abilities.styles, c.styles);
    }
}

} // namespace
} // namespace tolmarin
