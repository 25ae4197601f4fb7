// Names outside the code page spelled by a name that reaches the same file: the real file system's short
// names under a Japanese code page.
#include "WinTestSupport.h"

#include "platform/CodePage.h"
#include "platform/PathRules.h"
#include "platform/win32/AnsiPath.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolmarin::testing {
namespace {

std::string readAnsi(const std::string& path) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
    char buffer[64];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// The settings file's spelling of a path: what reaches the file through the code page, and back.
TEST(AnsiPathTest, PartsTheCodePageCannotSpellAreReachedByTheirShortNames) {
    ScratchFolder scratch;
    const std::wstring root = wide(scratch.path());
    // "é" has no character in code page 932; best fit would make it the look-alike "e".
    const std::wstring cafe = root + L"\\caf\u00e9", file = cafe + L"\\cafe-\u2615.bmp";
    const RemoveWide removeWide{{file}, {cafe}};
    ASSERT_TRUE(makeFolder(cafe));
    writeWide(file, "BMcafe");
    makeFolder(root + L"\\cafe"); // the look-alike, which must not be taken

    const std::optional<std::wstring> path = ansiSpellablePath(file);
    ASSERT_TRUE(path);
    const std::optional<std::string> ansi = ansiCodePage().fromUtf8(narrow(*path));
    ASSERT_TRUE(ansi) << narrow(*path);
    EXPECT_EQ(ansi->find('?'), std::string::npos) << *ansi;
    // The parts the code page spells stay as they are.
    EXPECT_EQ(path->rfind(root + L"\\", 0), 0u);
    EXPECT_EQ(readAnsi(*ansi), "BMcafe");
    const std::optional<std::wstring> folder = ansiSpellablePath(cafe + L"\\");
    ASSERT_TRUE(folder);
    EXPECT_EQ(narrow(*folder), ExtractFilePath(narrow(*path)));
    EXPECT_NE(*folder, root + L"\\cafe\\");
    // Read back, the user sees the names they know.
    EXPECT_EQ(longNamePath(narrow(*path)), narrow(file));
    EXPECT_EQ(longNamePath(narrow(*folder)), narrow(cafe + L"\\"));
    EXPECT_EQ(longNamePath(narrow(root + L"\\GONE~1\\x")), narrow(root + L"\\GONE~1\\x"));

    // What the code page spells is taken whole, "ソ" with its trail byte 0x5C included; a file that does
    // not exist yet is spelled by the short names of its folders.
    EXPECT_EQ(ansiSpellablePath(root + L"\\\u30bd\\x.bmp"), root + L"\\\u30bd\\x.bmp");
    EXPECT_EQ(ansiSpellablePath(cafe + L"\\new.bak"), *folder + L"new.bak");
    // A part that cannot be spelled and does not exist has no short name; nor has a pattern that would
    // match another file's.
    EXPECT_EQ(ansiSpellablePath(cafe + L"\\\u2615.bak"), std::nullopt);
    EXPECT_EQ(ansiSpellablePath(cafe + L"\\*\u2615.bmp"), std::nullopt);
    EXPECT_EQ(ansiCodePage().fromUtf8("caf\u00e9"), std::nullopt);
    EXPECT_EQ(ansiCodePage().fromUtf8(""), "");

    // A path from a drive's current folder ("Z:café") keeps its drive before the short name.
    ASSERT_EQ(root.substr(1, 1), L":");
    const std::wstring drive = root.substr(0, 2);
    std::wstring saved(MAX_PATH, L'\0');
    saved.resize(GetCurrentDirectoryW(MAX_PATH, saved.data()));
    ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
    const std::optional<std::wstring> relative = ansiSpellablePath(drive + L"caf\u00e9");
    SetCurrentDirectoryW(saved.c_str());
    EXPECT_EQ(relative, drive + folder->substr(root.size() + 1, folder->size() - root.size() - 2));
}

} // namespace
} // namespace tolmarin::testing
