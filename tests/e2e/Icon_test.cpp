// The program file's icon: an image drawn for every size a window or the shell asks for at today's screen
// densities, in full colour, and the two-colour images of displays with few colours.
#include "e2e/Harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>

namespace tolmarin::e2e {
namespace {

#pragma pack(push, 2)
struct GroupIconEntry { // an entry of an RT_GROUP_ICON resource
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

struct Image {
    int width = 0, height = 0, bitCount = 0;
    bool png = false;
};

// What the image of resource id holds, read from its own header (a bitmap header or a PNG's IHDR).
Image imageOf(HMODULE module, WORD id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3)); // RT_ICON
    if (!found) return {};
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const DWORD size = SizeofResource(module, found);
    Image image;
    if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        auto big = [&](int at) {
            return data[at] << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        };
        image.png = true;
        image.width = big(16);
        image.height = big(20);
        image.bitCount = data[24] * 4; // 8 bits a channel, RGBA
    } else if (size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER header;
        std::memcpy(&header, data, sizeof header);
        image.width = header.biWidth;
        image.height = header.biHeight / 2; // the colour rows and the mask's
        image.bitCount = header.biBitCount;
    }
    return image;
}

TEST(ProgramIconTest, HoldsEveryDensitysSizeInFullColourAndTheTwoColourImages) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    const auto exe = std::filesystem::path(std::wstring(buffer, n)).parent_path() / TOLMARIN_EXE_NAME;
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module) << exe;
    HRSRC group = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_TRUE(group);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    WORD count;
    std::memcpy(&count, directory + 4, sizeof count);

    // (side, bits per pixel) -> whether the image is PNG. Sides 16 to 64 are the small and the large
    // window icon at 100 % to 200 %; 256 the shell's largest view.
    std::map<std::pair<int, int>, bool> found;
    for (WORD i = 0; i < count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, directory + 6 + i * sizeof entry, sizeof entry);
        const Image image = imageOf(module, entry.id);
        const int side = entry.width ? entry.width : 256;
        EXPECT_EQ(image.width, side) << "entry " << i;
        EXPECT_EQ(image.height, side) << "entry " << i;
        EXPECT_EQ(image.bitCount, entry.bitCount) << "entry " << i;
        found[{side, image.bitCount}] = image.png;
    }
    FreeLibrary(module);

    const std::map<std::pair<int, int>, bool> expected = {
        {{16, 32}, false}, {{20, 32}, false}, {{24, 32}, false}, {{32, 32}, false}, {{40, 32}, false},
        {{48, 32}, false}, {{64, 32}, false}, {{256, 32}, true}, {{16, 1}, false},  {{32, 1}, false}};
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace tolmarin::e2e
