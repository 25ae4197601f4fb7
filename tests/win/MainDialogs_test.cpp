// The picture dialog's preview loader over the real file system: pictures
// fitted into the pane while they are read, the picture's own extents kept for
// the size line, a picture too large refused from its header.
#include "WinTestSupport.h"

#include "graphics/BmpEncoder.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/PathRules.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32FileSystem.h"
#include "toolkit/Application.h"
#include "ui/MainDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dlgs.h>
#include <shlobj.h>

namespace tolmarin::testing {
namespace {

// The name box of the system's folder picker.
constexpr int kPickerNameId = 1152;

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

    // A header that claims 20000x20000 pixels: refused before a pixel is read
    // (the pane shows nothing).
    std::string huge = bmpOf(1, 1);
    for (int at : {18, 22})
        for (int i = 0; i < 4; ++i)
            huge[at + i] = static_cast<char>((20000 >> (8 * i)) & 0xFF);
    EXPECT_THROW(load(folder.file("huge.bmp", huge), 200, 150), Error);

    EXPECT_FALSE(load(folder.file("icon.ico", "not a bitmap"), 200, 150));
    EXPECT_FALSE(load(folder.path() + "\\missing.bmp", 200, 150));
}

// The file dialogs and the folder browser give every name exactly ("é" on a
// Japanese system, whose best fit is the look-alike "e"; "☕" anywhere): never a
// "?", a look-alike or a short name.
TEST(MainDialogsTest, NamesAreTakenExactly) {
    toolkit::Application app;
    win32::Win32FileSystem files;
    MainDialogs dialogs(app, files);
    ScratchFolder folder;
    const std::wstring root = wide(folder.path()), cafe = root + L"\\caf\u00e9";
    const std::wstring picture = cafe + L"\\cafe-\u2615.bmp";
    const RemoveWide removeWide{{picture}, {cafe}};
    ASSERT_TRUE(makeFolder(cafe));
    ASSERT_TRUE(makeFolder(root + L"\\cafe")); // the look-alike
    const HANDLE file = CreateFileW(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string bitmap = bmpOf(4, 3);
    DWORD written = 0;
    WriteFile(file, bitmap.data(), DWORD(bitmap.size()), &written, nullptr);
    CloseHandle(file);

    DialogWatcher watcher;
    watcher.delayMs = 300;
    std::wstring typed;
    std::vector<std::string> warnings;
    watcher.onShown = [&](HWND box, const ShownDialog& shown) {
        if (shown.caption == "警告") {
            warnings.push_back(shown.text);
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else if (GetDlgItem(box, cmb13)) { // a file dialog: the name typed in
            SetDlgItemTextW(box, cmb13, typed.c_str());
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else { // the folder picker: the folder typed in
            SetDlgItemTextW(box, kPickerNameId, typed.c_str());
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    };

    typed = picture;
    std::string chosen;
    ASSERT_TRUE(dialogs.openPicture("", chosen));
    EXPECT_EQ(wide(chosen), picture);
    EXPECT_EQ(files.readFile(chosen), bitmap) << chosen;

    typed = cafe;
    EXPECT_EQ(wide(dialogs.BrowseForFolder("title", folder.path())), cafe);

    // A new file by such a name, which has no short name yet.
    typed = cafe + L"\\\u2615.bak";
    ASSERT_TRUE(dialogs.saveGif("lvback.bak", chosen));
    EXPECT_EQ(wide(chosen), typed);
    EXPECT_TRUE(warnings.empty());
}

// The picture dialogs open in the folder they are given (a bare name typed is found there, not in the
// process's folder) and offer every file as their last kind.
TEST(MainDialogsTest, ThePictureDialogsOpenInTheirFolderAndOfferEveryFile) {
    toolkit::Application app;
    win32::Win32FileSystem files;
    MainDialogs dialogs(app, files, true);
    ScratchFolder folder;
    const std::string picture = folder.file("a.bmp", bmpOf(2, 2));
    std::vector<std::string> lastKinds;
    DialogWatcher watcher;
    watcher.delayMs = 300;
    watcher.onShown = [&](HWND box, const ShownDialog&) {
        if (!GetDlgItem(box, cmb13)) { // the name was not found: the dialog was elsewhere
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            PostMessageW(GetWindow(box, GW_OWNER), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
        const HWND kinds = GetDlgItem(box, cmb1);
        const LRESULT count = SendMessageW(kinds, CB_GETCOUNT, 0, 0);
        std::wstring last(static_cast<std::size_t>(SendMessageW(kinds, CB_GETLBTEXTLEN, count - 1, 0)),
                          L'\0');
        SendMessageW(kinds, CB_GETLBTEXT, count - 1, reinterpret_cast<LPARAM>(last.data()));
        lastKinds.push_back(narrow(last));
        SetDlgItemTextW(box, cmb13, L"a.bmp");
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    std::string chosen;
    EXPECT_TRUE(dialogs.openPicture(folder.path(), chosen));
    EXPECT_EQ(chosen, picture);
    chosen.clear();
    EXPECT_TRUE(dialogs.openDesktopPicture(folder.path(), chosen));
    EXPECT_EQ(chosen, picture);
    EXPECT_EQ(lastKinds, (std::vector<std::string>(2, "すべてのファイル (*.*)")));
}

// The folder picker opens in the edit's folder (a name typed into it is found
// there), or in the nearest folder above it that the shell can name, under the
// button's title; it gives back a folder of any length.
TEST(MainDialogsTest, TheFolderPickerOpensInTheStartFolder) {
    toolkit::Application app;
    win32::Win32FileSystem files;
    MainDialogs dialogs(app, files);
    ScratchFolder folder;
    const std::wstring root = wide(folder.path()), cup = root + L"\\\u2615";
    std::wstring deep = cup;
    std::vector<std::wstring> made{cup};
    while (deep.size() <= MAX_PATH) {
        deep += L"\\\u3042" + std::wstring(60, L'x');
        made.push_back(deep);
    }
    for (const std::wstring& each : made)
        ASSERT_TRUE(CreateDirectoryW(win32::systemPath(narrow(each)).c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS)
            << narrow(each);
    RemoveWide remove;
    for (auto each = made.rbegin(); each != made.rend(); ++each)
        remove.folders.push_back(win32::systemPath(narrow(*each)));

    const struct {
        std::wstring start, typed, chosen;
    } cases[] = {
        {root, L"\u2615", cup},
        {root + L"\\gone\\deeper", L"\u2615", cup},
        {deep, cup, cup}, // longer than the shell of some systems can name
    };
    const std::string title = "デスクトップの壁紙画像のデフォルトフォルダを指定します。";
    for (const auto& c : cases) {
        DialogWatcher watcher;
        watcher.delayMs = 300;
        watcher.onShown = [&](HWND box, const ShownDialog&) {
            SetDlgItemTextW(box, kPickerNameId, c.typed.c_str());
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        };
        EXPECT_EQ(wide(dialogs.BrowseForFolder(title, narrow(c.start))), c.chosen) << narrow(c.start);
        ASSERT_EQ(watcher.shown.size(), 1u);
        EXPECT_EQ(watcher.shown[0].caption, title);
    }

    DialogWatcher cancel; // nothing chosen
    EXPECT_EQ(dialogs.BrowseForFolder(title, narrow(root)), "");
}

} // namespace
} // namespace tolmarin::testing
