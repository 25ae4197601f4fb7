// The picture dialog's preview loader over the real file system: pictures fitted into the pane while they
// are read, the picture's own extents kept for the size line, a picture too large refused from its header.
#include "WinTestSupport.h"

#include "graphics/BmpEncoder.h"
#include "platform/Error.h"
#include "platform/win32/Win32FileSystem.h"
#include "toolkit/Application.h"
#include "ui/MainDialogs.h"

#include <gtest/gtest.h>

namespace tolmarin::testing {
namespace {

std::string bmpOf(int width, int height) {
    Bitmap bitmap;
    bitmap.setSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3 * width; ++x)
            bitmap.scanLine(y)[x] = static_cast<std::uint8_t>(x + y);
    return encodeBmp24(bitmap);
}

TEST(MainDialogsTest, ThePicturePaneFitsBitmapsWhileTheyAreRead) {
    toolkit::Application app;
    win32::Win32FileSystem files;
    MainDialogs dialogs(app, files);
    const auto& load = dialogs.OpenPictureDialog1.loadPreview;
    ScratchFolder folder;

    const auto large = load(folder.file("large.bmp", bmpOf(640, 480)), 200, 150);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->width, 640);
    EXPECT_EQ(large->height, 480);
    EXPECT_EQ(large->bitmap.width(), 200);
    EXPECT_EQ(large->bitmap.height(), 150);

    const auto small = load(folder.file("small.bmp", bmpOf(8, 6)), 200, 150);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->bitmap.width(), 8);
    EXPECT_EQ(small->width, 8);

    // A header that claims 20000x20000 pixels: refused before a pixel is read (the pane shows nothing).
    std::string huge = bmpOf(1, 1);
    for (int at : {18, 22})
        for (int i = 0; i < 4; ++i)
            huge[at + i] = static_cast<char>((20000 >> (8 * i)) & 0xFF);
    EXPECT_THROW(load(folder.file("huge.bmp", huge), 200, 150), Error);

    EXPECT_FALSE(load(folder.file("icon.ico", "not a bitmap"), 200, 150));
    EXPECT_FALSE(load(folder.path() + "\\missing.bmp", 200, 150));
}

} // namespace
} // namespace tolmarin::testing
