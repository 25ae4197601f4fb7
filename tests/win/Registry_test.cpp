#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Wallpaper.h"

#include "WinTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace tolmarin::win32 {
namespace {

const char kScratchParent[] = "Software\\TolmarinTest";

// A scratch key of the current user, made by the test and removed with everything in it afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::string(kScratchParent) + "\\" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount64());
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        if (key_) RegCloseKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kScratchParent); // only goes when no other run uses it
    }

    void setRaw(const std::string& name, DWORD type, const std::string& bytes) {
        ASSERT_EQ(RegSetValueExA(key_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
    // The stored type and bytes of a value; type REG_NONE with no bytes when it is missing.
    std::pair<DWORD, std::string> getRaw(const std::string& name) {
        DWORD type = REG_NONE, size = 0;
        if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
        std::string bytes(size, '\0');
        RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
        return {type, bytes};
    }
    bool keyExists(HKEY root, const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    std::unique_ptr<Registry> openScratch() {
        std::unique_ptr<Registry> registry = factory_.create();
        EXPECT_TRUE(registry->OpenKey(path_));
        return registry;
    }

    Win32RegistryFactory factory_;
    std::string path_;
    HKEY key_ = nullptr;
};

TEST_F(RegistryTest, ReadsTextUpToItsFirstNulUnexpanded) {
    const std::string so = "ソ", hyo = "表";
    setRaw("Plain", REG_SZ, std::string("C:\\pics\\a.bmp\0", 14));
    setRaw("Expand", REG_EXPAND_SZ, std::string("%SystemRoot%\\w.bmp\0", 19));
    setRaw("TwoParts", REG_SZ, std::string("ab\0cd\0", 6));
    setRaw("NoNul", REG_SZ, "abc");
    setRaw("Empty", REG_SZ, std::string("\0", 1));
    setRaw("NoBytes", REG_SZ, "");
    // Written through the code page by an older program: read as the same characters.
    const CodePage& cp = ansiCodePage();
    setRaw(cp.fromUtf8(hyo + so).value(), REG_SZ,
           cp.fromUtf8("C:\\" + so + "\\" + hyo + ".bmp").value() + '\0');

    const auto registry = openScratch();
    EXPECT_EQ(registry->ReadString("Plain"), "C:\\pics\\a.bmp");
    EXPECT_EQ(registry->ReadString("plain"), "C:\\pics\\a.bmp");
    EXPECT_EQ(registry->ReadString("Expand"), "%SystemRoot%\\w.bmp");
    EXPECT_EQ(registry->ReadString("TwoParts"), "ab");
    EXPECT_EQ(registry->ReadString("NoNul"), "abc");
    EXPECT_EQ(registry->ReadString("Empty"), "");
    EXPECT_EQ(registry->ReadString("NoBytes"), "");
    EXPECT_EQ(registry->ReadString("Missing"), "");
    EXPECT_EQ(registry->ReadString(hyo + so), "C:\\" + so + "\\" + hyo + ".bmp");

    EXPECT_TRUE(registry->valueExists("Empty"));
    EXPECT_TRUE(registry->valueExists("NoBytes"));
    EXPECT_FALSE(registry->valueExists("Missing"));

    // A long value is read whole.
    const std::string longText(5000, 'x');
    setRaw("Long", REG_SZ, longText + std::string(1, '\0'));
    EXPECT_EQ(registry->ReadString("Long"), longText);
}

TEST_F(RegistryTest, ValuesOfOtherTypesAreErrors) {
    setRaw("WallpaperStyle", REG_DWORD, std::string("\x02\0\0\0", 4));
    setRaw("Binary", REG_BINARY, "ab");
    setRaw("Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
    const auto registry = openScratch();
    for (const std::string name : {"WallpaperStyle", "Binary", "Multi"}) {
        SCOPED_TRACE(name);
        try {
            registry->ReadString(name);
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "'" + name + "'" + " のデータ型が不正です");
        }
    }
}

// Style values as tweak tools store them (REG_DWORD) read as their numbers; paths named through the
// environment (REG_EXPAND_SZ) read as the system opens them, while ReadString keeps them as written.
TEST_F(RegistryTest, NumbersAndPathsNamedThroughTheEnvironment) {
    setRaw("Two", REG_DWORD, std::string("\x02\0\0\0", 4));
    setRaw("MinusOne", REG_DWORD, std::string("\xff\xff\xff\xff", 4));
    setRaw("Text", REG_SZ, std::string("1\0", 2));
    setRaw("Binary", REG_BINARY, "ab");
    setRaw("Expand", REG_EXPAND_SZ, std::string("%SystemRoot%\\Web\\Wallpaper\\img0.jpg\0", 36));
    setRaw("Unset", REG_EXPAND_SZ, std::string("%TolmarinNoSuchVariable%\\a.bmp\0", 31));
    setRaw("Plain", REG_SZ, std::string("%SystemRoot%\\a.bmp\0", 19));
    const std::string longValue(40, 'x');
    ASSERT_TRUE(SetEnvironmentVariableA("TOLMARIN_LONG", std::string(3000, 'y').c_str()));
    setRaw("Long", REG_EXPAND_SZ, "%TOLMARIN_LONG%\\" + longValue + '\0');
    char systemRoot[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("SystemRoot", systemRoot, MAX_PATH), 0u);

    const auto registry = openScratch();
    const struct {
        const char* name;
        std::string number;
    } numbers[] = {{"Two", "2"}, {"MinusOne", "-1"}, {"Text", "1"}, {"Missing", ""}};
    for (const auto& c : numbers)
        EXPECT_EQ(registry->readTextOrNumber(c.name), c.number) << c.name;
    EXPECT_THROW(registry->readTextOrNumber("Binary"), Error);
    EXPECT_THROW(registry->readPath("Two"), Error);

    EXPECT_EQ(registry->readPath("Expand"), std::string(systemRoot) + "\\Web\\Wallpaper\\img0.jpg");
    EXPECT_EQ(registry->ReadString("Expand"), "%SystemRoot%\\Web\\Wallpaper\\img0.jpg");
    EXPECT_EQ(registry->readPath("Unset"), "%TolmarinNoSuchVariable%\\a.bmp");
    EXPECT_EQ(registry->readPath("Plain"), "%SystemRoot%\\a.bmp");
    EXPECT_EQ(registry->readPath("Long"), std::string(3000, 'y') + "\\" + longValue);
    EXPECT_EQ(registry->readPath("Missing"), "");
    SetEnvironmentVariableA("TOLMARIN_LONG", nullptr);
}

TEST_F(RegistryTest, WritesTextWithOneNulAndDeletes) {
    setRaw("BackBitmap", REG_DWORD, std::string("\x01\0\0\0", 4));
    const auto registry = openScratch();

    registry->WriteString("BackBitmap", "C:\\tb\\t.bmp");
    EXPECT_EQ(getRaw("BackBitmap"),
              (std::pair<DWORD, std::string>{REG_SZ, std::string("C:\\tb\\t.bmp\0", 12)}));
    EXPECT_EQ(registry->ReadString("BackBitmap"), "C:\\tb\\t.bmp");

    registry->WriteString("Empty", "");
    EXPECT_EQ(getRaw("Empty"), (std::pair<DWORD, std::string>{REG_SZ, std::string(1, '\0')}));

    EXPECT_TRUE(registry->DeleteValue("BackBitmap"));
    EXPECT_EQ(getRaw("BackBitmap").first, static_cast<DWORD>(REG_NONE));
    EXPECT_FALSE(registry->DeleteValue("BackBitmap"));
    EXPECT_EQ(registry->ReadString("BackBitmap"), "");
}

TEST_F(RegistryTest, RefusedWritesAreErrors) {
    const auto registry = openScratch();
    const std::string refused = "'TileWallpaper' の設定に失敗しました";
    // The key was removed behind the object's back: the system refuses the write.
    RegCloseKey(key_);
    key_ = nullptr;
    ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str()), ERROR_SUCCESS);
    try {
        registry->WriteString("TileWallpaper", "1");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), refused + ": " + systemErrorText(ERROR_KEY_DELETED));
    }
    // No key open at all.
    registry->CloseKey();
    EXPECT_THROW(registry->WriteString("TileWallpaper", "1"), Error);
    EXPECT_FALSE(registry->DeleteValue("TileWallpaper"));
}

TEST_F(RegistryTest, OpensOnlyExistingKeysFromTheChosenRoot) {
    const auto registry = factory_.create();
    const std::string missing = path_ + "\\Missing\\Deeper";
    EXPECT_FALSE(registry->OpenKey(missing));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, path_ + "\\Missing"));
    EXPECT_EQ(registry->ReadString("Anything"), "");

    EXPECT_TRUE(registry->OpenKey(path_));
    registry->setRoot(RegistryRoot::LocalMachine);
    EXPECT_FALSE(registry->OpenKey(path_));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, path_));
    EXPECT_TRUE(registry->OpenKey("Software"));
    registry->setRoot(RegistryRoot::CurrentUser);
    EXPECT_TRUE(registry->OpenKey(path_));
}

// A path value holding a name the code page cannot spell (set by another program through the wide
// functions) is read and written with every character, never with a "?" in it.
TEST_F(RegistryTest, TextsKeepEveryCharacter) {
    tolmarin::testing::ScratchFolder scratch;
    const std::wstring file = wide(scratch.path()) + L"\\cafe-\u2615.bmp";
    // Removed here: the scratch folder's own removal, through the code page, does not reach it.
    struct Remove {
        std::wstring path;
        ~Remove() { DeleteFileW(path.c_str()); }
    } remove{file};
    const HANDLE created = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    CloseHandle(created);
    const auto setWide = [&](const wchar_t* name, const std::wstring& text) {
        RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    };
    setWide(L"Wallpaper", file);
    setWide(L"Gone", wide(scratch.path()) + L"\\gone-\u2615.bmp");
    setRaw("Plain", REG_SZ, std::string("C:\\pics\\a.bmp\0", 14));
    setRaw("Number", REG_DWORD, std::string("\x02\0\0\0", 4));

    const auto registry = openScratch();
    EXPECT_EQ(wide(registry->ReadString("Wallpaper")), file);
    EXPECT_EQ(wide(registry->ReadString("Gone")), wide(scratch.path()) + L"\\gone-\u2615.bmp");
    EXPECT_EQ(registry->ReadString("Plain"), "C:\\pics\\a.bmp");
    EXPECT_EQ(registry->ReadString("Missing"), "");
    EXPECT_THROW(registry->ReadString("Number"), Error);
    // Written back, every character stays.
    registry->WriteString("Copy", registry->ReadString("Wallpaper"));
    EXPECT_EQ(wide(registry->ReadString("Copy")), file);
}

// Messenger's machine key: opened for reading only, as a standard user may, and from the 32-bit view
// first, where a 32-bit program's keys lie on 64-bit Windows.
TEST_F(RegistryTest, KeysOpenedForReadingComeFromThe32BitViewFirstAndStayUnchanged) {
    // A 32-bit Windows (the 32-bit Wine of the tests) has one view only: there is nothing to choose.
    BOOL wow64 = FALSE;
    if (sizeof(void*) == 4 && (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64))
        GTEST_SKIP() << "one registry view on a 32-bit system";
    const std::string machineKey = std::string(kScratchParent) + "\\" + std::to_string(GetCurrentProcessId());
    const auto create = [&](REGSAM view, const std::string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, machineKey.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "InstallationDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    };
    const auto remove = [&](REGSAM view) {
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, machineKey.c_str(), view, 0);
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kScratchParent, view, 0);
    };
    create(KEY_WOW64_32KEY, "C:\\Messenger32");
    create(0, "C:\\Messenger64");

    const auto registry = factory_.create();
    registry->setRoot(RegistryRoot::LocalMachine);
    ASSERT_TRUE(registry->openKeyReadOnly(machineKey));
    EXPECT_EQ(registry->ReadString("InstallationDirectory"), "C:\\Messenger32");
    EXPECT_THROW(registry->WriteString("InstallationDirectory", "C:\\x"), Error);
    EXPECT_FALSE(registry->DeleteValue("InstallationDirectory"));
    // Full access opens the native view.
    ASSERT_TRUE(registry->OpenKey(machineKey));
    EXPECT_EQ(registry->ReadString("InstallationDirectory"), "C:\\Messenger64");

    // Where only the native view holds the key, it is read there.
    remove(KEY_WOW64_32KEY);
    ASSERT_TRUE(registry->openKeyReadOnly(machineKey));
    EXPECT_EQ(registry->ReadString("InstallationDirectory"), "C:\\Messenger64");
    registry->CloseKey();
    remove(0);
    EXPECT_FALSE(registry->openKeyReadOnly(machineKey));
}

TEST_F(RegistryTest, WallpaperSavedInTheProfile) {
    // The prefix's wallpaper is put back afterwards.
    HKEY desktop = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &desktop),
              ERROR_SUCCESS);
    char before[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH;
    RegQueryValueExA(desktop, "Wallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(before), &size);

    Win32Wallpaper wallpaper;
    const std::string picture =
        "C:\\windows\\tolmarin-test-" + std::to_string(GetCurrentProcessId()) + ".bmp";
    EXPECT_TRUE(wallpaper.setDeskWallpaper(picture, kSpifUpdateIniFile | kSpifSendChange));
    char after[MAX_PATH + 1] = {};
    size = MAX_PATH;
    RegQueryValueExA(desktop, "Wallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(after), &size);
    EXPECT_STREQ(after, picture.c_str());

    // Set again by the name the profile holds, every character of it: another program put a name there
    // that the code page cannot spell.
    const std::wstring unspellable = L"C:\\windows\\tolmarin-test-\u2615.bmp";
    RegSetValueExW(desktop, L"Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(unspellable.c_str()),
                   static_cast<DWORD>((unspellable.size() + 1) * sizeof(wchar_t)));
    EXPECT_TRUE(wallpaper.reapplyDeskWallpaper(kSpifUpdateIniFile | kSpifSendChange));
    wchar_t inUse[MAX_PATH + 1] = {};
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, inUse, 0);
    EXPECT_EQ(std::wstring(inUse), unspellable);
    wchar_t stored[MAX_PATH + 1] = {};
    size = sizeof stored - sizeof(wchar_t);
    RegQueryValueExW(desktop, L"Wallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &size);
    EXPECT_EQ(std::wstring(stored), unspellable);

    // A path of MAX_PATH characters or more, which the call would cut, is left exactly as it is when
    // only the style changes; a new one of that length is refused rather than cut.
    const std::wstring longPath = L"C:\\" + std::wstring(248, L'w') + L"\\\u2615-long-wallpaper.bmp";
    ASSERT_EQ(longPath.size(), 272u);
    RegSetValueExW(desktop, L"Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(longPath.c_str()),
                   static_cast<DWORD>((longPath.size() + 1) * sizeof(wchar_t)));
    EXPECT_TRUE(wallpaper.reapplyDeskWallpaper(kSpifUpdateIniFile | kSpifSendChange));
    EXPECT_FALSE(wallpaper.setDeskWallpaper(narrow(longPath), kSpifUpdateIniFile | kSpifSendChange));
    std::wstring kept(400, L'\0');
    size = static_cast<DWORD>(kept.size() * sizeof(wchar_t));
    RegQueryValueExW(desktop, L"Wallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(kept.data()), &size);
    EXPECT_EQ(std::wstring(kept.c_str()), longPath);

    // A wallpaper named through the environment: the system is given the path it opens, and the profile
    // keeps the value in its own form.
    const std::wstring throughEnvironment = L"%SystemRoot%\\tolmarin-test-expand.bmp";
    RegSetValueExW(desktop, L"Wallpaper", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(throughEnvironment.c_str()),
                   static_cast<DWORD>((throughEnvironment.size() + 1) * sizeof(wchar_t)));
    // Not saved in the profile, the path given shows as the one in use.
    EXPECT_TRUE(wallpaper.reapplyDeskWallpaper(0));
    wchar_t systemRoot[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"SystemRoot", systemRoot, MAX_PATH), 0u);
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, inUse, 0);
    EXPECT_EQ(std::wstring(inUse), std::wstring(systemRoot) + L"\\tolmarin-test-expand.bmp");
    EXPECT_TRUE(wallpaper.reapplyDeskWallpaper(kSpifUpdateIniFile | kSpifSendChange));
    DWORD type = REG_NONE;
    size = sizeof stored - sizeof(wchar_t);
    std::fill(std::begin(stored), std::end(stored), L'\0');
    RegQueryValueExW(desktop, L"Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size);
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(std::wstring(stored), throughEnvironment);

    wallpaper.setDeskWallpaper(before, kSpifUpdateIniFile | kSpifSendChange);
    RegCloseKey(desktop);
}

} // namespace
} // namespace tolmarin::win32
