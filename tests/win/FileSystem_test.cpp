// The real file system under the program's file rules: scratch folders under the user's temporary
// folder, removed again after each test.
#include "platform/win32/Win32FileSystem.h"

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/win32/MachineIdentity.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/TemporaryFile.h"
#include "platform/win32/WideText.h"
#include "settings/Settings.h"
#include "support/MemoryControls.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tolmarin {
namespace {

using namespace std::string_literals;

void removeTree(const std::string& folder) {
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(win32::systemPath(folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = narrow(entry.cFileName);
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            SetFileAttributesW(win32::systemPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileW(win32::systemPath(path).c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(win32::systemPath(folder).c_str());
}

// A new folder of its own under the user's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
        for (unsigned n = GetTickCount();; ++n) {
            path = narrow(temp) + "tolmarin-fs-" + std::to_string(GetCurrentProcessId()) + "-" +
                   std::to_string(n);
            if (CreateDirectoryW(wide(path).c_str(), nullptr)) break;
            if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + path);
        }
    }
    ~ScratchFolder() { removeTree(path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + "\\" + name; }
    std::string path;
};

void writeBytes(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr));
    EXPECT_EQ(written, content.size());
    CloseHandle(file);
}

std::string readBytes(const std::string& path) {
    HANDLE file =
        CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        content.append(buffer, read);
    CloseHandle(file);
    return content;
}

void makeFolder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryW(wide(path).c_str(), nullptr)) << path;
}

// Every entry of a folder, files and folders, sorted: shows leftover temporary files.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(wide(folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = narrow(entry.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// A handle held open for the length of a test, as another program would hold it.
class OpenHandle {
public:
    OpenHandle(const std::string& path, DWORD access, DWORD share)
        : handle_(CreateFileW(wide(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~OpenHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "<no error>";
}

using Names = std::vector<std::string>;

class FileSystemTest : public ::testing::Test {
protected:
    ScratchFolder dir;
    win32::Win32FileSystem fs;
};

TEST_F(FileSystemTest, FilesAndFolders) {
    writeBytes(dir / "a.txt", "a");
    makeFolder(dir / "sub");
    EXPECT_TRUE(fs.fileExists(dir / "a.txt"));
    EXPECT_FALSE(fs.fileExists(dir / "sub"));
    EXPECT_FALSE(fs.fileExists(dir / "missing.txt"));
    EXPECT_TRUE(fs.directoryExists(dir / "sub"));
    EXPECT_TRUE(fs.directoryExists(dir / "sub\\"));
    EXPECT_TRUE(fs.directoryExists(dir.path));
    EXPECT_FALSE(fs.directoryExists(dir / "a.txt"));
    EXPECT_FALSE(fs.directoryExists(dir / "missing"));
    EXPECT_FALSE(fs.directoryExists(""));
}

TEST_F(FileSystemTest, FindFilesListsFilesOnly) {
    for (const char* name : {"plain.bmp", "hidden.bmp", "system.bmp", "readonly.bmp", "other.gif"})
        writeBytes(dir / name, "x");
    SetFileAttributesW(wide(dir / "hidden.bmp").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(wide(dir / "system.bmp").c_str(), FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesW(wide(dir / "readonly.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
    makeFolder(dir / "folder.bmp");

    Names found = fs.findFiles(dir / "*.bmp");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Names{"hidden.bmp", "plain.bmp", "readonly.bmp", "system.bmp"}));
    EXPECT_EQ(fs.findFiles(dir / "*.none"), Names{});
    EXPECT_EQ(fs.findFiles(dir / "missing\\*.bmp"), Names{});
}

// The folders of the lists are searched at once: each pattern's names come back in its own place, a
// long folder among them, a missing folder as none.
TEST_F(FileSystemTest, FindFilesInEachKeepsEachPatternsNames) {
    makeFolder(dir / "long");
    for (int i = 0; i < 1000; ++i)
        writeBytes(dir / ("long\\p" + std::to_string(i) + ".bmp"), "");
    makeFolder(dir / "gifs");
    writeBytes(dir / "gifs\\a.gif", "");
    writeBytes(dir / "gifs\\b.bmp", "");
    for (const Names& patterns : {Names{dir / "gifs\\*.gif", dir / "long\\*.bmp", dir / "missing\\*.bmp"},
                                  Names{dir / "long\\*.bmp", dir / "gifs\\*"}, Names{dir / "gifs\\*.bmp"}}) {
        std::vector<Names> expected;
        for (const std::string& pattern : patterns)
            expected.push_back(fs.findFiles(pattern));
        EXPECT_EQ(fs.findFilesInEach(patterns), expected);
    }
    EXPECT_EQ(fs.findFiles(dir / "long\\*.bmp").size(), 1000u);
    EXPECT_EQ(fs.findFilesInEach({}), std::vector<Names>{});
}

// A search made ahead is taken once, by the same patterns: later asks, and other patterns, search afresh
// (each search ahead is given time to end before a file is added behind it).
TEST_F(FileSystemTest, SearchesAheadAreTakenOnceBySamePatterns) {
    makeFolder(dir / "a");
    writeBytes(dir / "a\\1.bmp", "");
    const Names patterns{dir / "a\\*.bmp", dir / "b\\*.gif"};
    const auto sorted = [](std::vector<Names> found) {
        for (Names& names : found)
            std::sort(names.begin(), names.end());
        return found;
    };
    fs.searchAhead(patterns);
    Sleep(300);
    writeBytes(dir / "a\\2.bmp", "");
    EXPECT_EQ(fs.findFilesInEach(patterns), (std::vector<Names>{{"1.bmp"}, {}}));
    EXPECT_EQ(sorted(fs.findFilesInEach(patterns)), (std::vector<Names>{{"1.bmp", "2.bmp"}, {}}));

    fs.searchAhead(patterns);
    Sleep(300);
    writeBytes(dir / "a\\3.bmp", "");
    EXPECT_EQ(sorted(fs.findFilesInEach({dir / "a\\*.bmp"})),
              (std::vector<Names>{{"1.bmp", "2.bmp", "3.bmp"}}));
    EXPECT_EQ(sorted(fs.findFilesInEach(patterns)), (std::vector<Names>{{"1.bmp", "2.bmp", "3.bmp"}, {}}));
}

// A name no code page spells whole ("☕", "é" on a Japanese system) is listed as it is, and opens its
// file; "café" is never taken for the "cafe" beside it.
TEST_F(FileSystemTest, EveryNameIsListedAndOpenedAsItIs) {
    const std::wstring folder(dir.path.begin(), dir.path.end());
    HANDLE file = CreateFileW((folder + L"\\cafe-\u2615.bmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "BMcafe", 6, &written, nullptr);
    CloseHandle(file);
    writeBytes(dir / "ソ.bmp", "BMso");
    makeFolder(dir / "café");
    makeFolder(dir / "cafe");
    writeBytes(dir / "café\\x.bmp", "BMcafé");
    writeBytes(dir / "cafe\\x.bmp", "BMcafe");

    Names found = fs.findFiles(dir / "*.bmp");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Names{"cafe-☕.bmp", "ソ.bmp"}));
    EXPECT_EQ(fs.readFile(dir / "cafe-☕.bmp"), "BMcafe");
    EXPECT_EQ(fs.readFile(dir / "café\\x.bmp"), "BMcafé");
    EXPECT_TRUE(fs.directoryExists(dir / "café"));
    EXPECT_FALSE(fs.directoryExists(dir / "cafè"));
    EXPECT_NO_THROW(fs.copyFile(dir / "cafe-☕.bmp", dir / "café\\☕.gif"));
    fs.replaceFile(dir / "café\\☕.ini", "[☕]");
    EXPECT_EQ(entriesOf(dir / "café"), (Names{"x.bmp", "☕.gif", "☕.ini"}));
    EXPECT_EQ(entriesOf(dir / "cafe"), (Names{"x.bmp"}));
}

// Folders and files past MAX_PATH characters: listed, read, checked and written through the long-path
// form of their names.
TEST_F(FileSystemTest, PathsOfMaxPathCharactersAndMore) {
    std::string folder = dir.path;
    while (folder.size() < 289) {
        folder += "\\" + std::string(40, 'd');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + wide(folder)).c_str(), nullptr)) << folder.size();
    }
    ASSERT_TRUE(fs.directoryExists(folder)) << folder.size();
    fs.replaceFile(folder + "\\a.bmp", "BMlong");
    EXPECT_TRUE(fs.fileExists(folder + "\\a.bmp"));
    EXPECT_EQ(fs.findFiles(folder + "\\*.bmp"), Names{"a.bmp"});
    EXPECT_EQ(fs.readFile(folder + "\\a.bmp"), "BMlong");
    EXPECT_NO_THROW(fs.copyFile(folder + "\\a.bmp", folder + "\\b.gif"));
    EXPECT_EQ(fs.readFile(folder + "\\b.gif"), "BMlong");
    EXPECT_FALSE(fs.directoryExists(folder + "\\missing"));
}

TEST_F(FileSystemTest, ReadFile) {
    const std::string bytes = "[s]\r\nk=v\0after\rNUL\x81\x5c"s;
    writeBytes(dir / "data.ini", bytes);
    writeBytes(dir / "empty.ini", "");
    makeFolder(dir / "folder.ini");

    EXPECT_EQ(fs.readFile(dir / "data.ini"), bytes);
    EXPECT_EQ(fs.readFile(dir / "empty.ini"), "");
    EXPECT_EQ(fs.readFile(dir / "missing.ini"), std::nullopt);
    EXPECT_EQ(fs.readFile(dir / "missing\\x.ini"), std::nullopt);
    EXPECT_EQ(fs.readFile(dir / "folder.ini"), std::nullopt);
}

TEST_F(FileSystemTest, FileOpenElsewhereCannotBeRead) {
    const std::string path = dir / "locked.ini";
    writeBytes(path, "[s]");
    // The system's reason follows: a file in use reads otherwise than a damaged one.
    const std::string expected =
        "ファイル " + path + " は開けません: " + win32::systemErrorText(ERROR_SHARING_VIOLATION);
    {
        // Locked against everyone.
        OpenHandle lock(path, GENERIC_READ, 0);
        ASSERT_TRUE(lock.valid());
        EXPECT_EQ(messageOf([&] { fs.readFile(path); }), expected);
    }
    {
        // Being written by another program that lets others read.
        OpenHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(writer.valid());
        EXPECT_EQ(messageOf([&] { fs.readFile(path); }), expected);
    }
    // Another reader is no obstacle.
    OpenHandle reader(path, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(fs.readFile(path), "[s]");
}

// A scanner or another copy of the program holds the file for a moment: reading and replacing wait for it
// rather than fail at once.
TEST_F(FileSystemTest, AMomentaryLockIsWaitedFor) {
    const std::string path = dir / "settings.ini";
    writeBytes(path, "[s]");
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replace" : "read");
        HANDLE lock = CreateFileW(wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        std::thread release([lock] {
            Sleep(300);
            CloseHandle(lock);
        });
        std::optional<std::string> content;
        EXPECT_EQ(messageOf([&] {
                      if (replacing)
                          fs.replaceFile(path, "[t]");
                      else
                          content = fs.readFile(path);
                  }),
                  "<no error>");
        release.join();
        if (!replacing) EXPECT_EQ(content, "[s]");
    }
    EXPECT_EQ(readBytes(path), "[t]");
}

TEST_F(FileSystemTest, ReplacingFiles) {
    const std::string path = dir / "settings.ini";
    fs.replaceFile(path, "first\r\n");
    EXPECT_EQ(readBytes(path), "first\r\n");
    const std::string content = "second\0with NUL, longer than the first"s;
    fs.replaceFile(path, content);
    EXPECT_EQ(readBytes(path), content);
    fs.replaceFile(path, "");
    EXPECT_EQ(readBytes(path), "");
    EXPECT_EQ(entriesOf(dir.path), Names{"settings.ini"});
}

TEST_F(FileSystemTest, FailedReplaceLeavesTheFile) {
    const std::string path = dir / "settings.ini";
    writeBytes(path, "old\r\n");
    makeFolder(dir / "folder.ini");
    const auto cannotCreate = [](const std::string& p) { return "ファイル " + p + " を作成できません"; };
    {
        // Held open by another program that shares nothing.
        OpenHandle lock(path, GENERIC_READ, 0);
        ASSERT_TRUE(lock.valid());
        // The system's reason follows the text.
        const std::string message = messageOf([&] { fs.replaceFile(path, "new"); });
        EXPECT_TRUE(message.starts_with(cannotCreate(path) + ": ") && message.ends_with(")")) << message;
    }
    EXPECT_EQ(readBytes(path), "old\r\n");

    // A folder is our own refusal: no system reason.
    EXPECT_EQ(messageOf([&] { fs.replaceFile(dir / "folder.ini", "new"); }),
              cannotCreate(dir / "folder.ini"));
    EXPECT_TRUE(fs.directoryExists(dir / "folder.ini"));
    EXPECT_EQ(messageOf([&] { fs.replaceFile(dir / "missing\\x.ini", "new"); }),
              cannotCreate(dir / "missing\\x.ini") + ": " + win32::systemErrorText(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(entriesOf(dir.path), (Names{"folder.ini", "settings.ini"}));
    EXPECT_EQ(entriesOf(dir / "folder.ini"), Names{});
}

TEST_F(FileSystemTest, CopyingFiles) {
    makeFolder(dir / "to");
    writeBytes(dir / "lvback.gif", "GIF89a new picture");
    writeBytes(dir / "logo.gif", "GIF89a logo");
    writeBytes(dir / "to\\lvback.gif", "GIF89a the old, longer picture");

    // Over an existing target, and to a new one.
    EXPECT_NO_THROW(fs.copyFile(dir / "lvback.gif", dir / "to\\lvback.gif"));
    EXPECT_NO_THROW(fs.copyFile(dir / "logo.gif", dir / "to\\logo.gif"));
    EXPECT_EQ(readBytes(dir / "to\\lvback.gif"), "GIF89a new picture");
    EXPECT_EQ(readBytes(dir / "to\\logo.gif"), "GIF89a logo");
    EXPECT_EQ(readBytes(dir / "lvback.gif"), "GIF89a new picture");

    // Failures leave the target as it was and nothing else behind.
    EXPECT_THROW(fs.copyFile(dir / "missing.gif", dir / "to\\lvback.gif"), Error);
    EXPECT_THROW(fs.copyFile(dir / "to", dir / "to\\lvback.gif"), Error);
    EXPECT_THROW(fs.copyFile(dir / "logo.gif", dir / "missing\\logo.gif"), Error);
    // Each says why, in the system's words after the target's name: a missing source and a target in
    // use read differently.
    const auto reasonOf = [&](const std::string& source) {
        try {
            fs.copyFile(source, dir / "to\\lvback.gif");
        } catch (const Error& error) {
            const std::string prefix = "ファイル " + (dir / "to\\lvback.gif") + " にコピーできません: ";
            const std::string text = error.what();
            EXPECT_EQ(text.substr(0, prefix.size()), prefix);
            return text.substr(std::min(prefix.size(), text.size()));
        }
        ADD_FAILURE() << "the copy from " << source << " did not fail";
        return std::string();
    };
    const std::string missingSource = reasonOf(dir / "missing.gif");
    {
        OpenHandle lock(dir / "to\\lvback.gif", GENERIC_READ, 0);
        ASSERT_TRUE(lock.valid());
        const std::string inUse = reasonOf(dir / "logo.gif");
        EXPECT_FALSE(inUse.empty());
        EXPECT_NE(inUse, missingSource);
    }
    EXPECT_FALSE(missingSource.empty());
    EXPECT_EQ(readBytes(dir / "to\\lvback.gif"), "GIF89a new picture");
    EXPECT_EQ(entriesOf(dir / "to"), (Names{"logo.gif", "lvback.gif"}));
    EXPECT_EQ(entriesOf(dir.path), (Names{"logo.gif", "lvback.gif", "to"}));
}

// Temporary files that a copy of the program left when it was killed while saving or copying go at the
// next save or copy into their folder; one that another running copy may still be writing stays.
TEST_F(FileSystemTest, LeftoverTemporaryFilesOfEndedRunsAreRemoved) {
    // A process that runs for the length of the test, standing for another copy of the program.
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION other{};
    char command[] = "cmd.exe";
    ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &other));
    const std::string running = std::to_string(other.dwProcessId);
    const std::string ours = std::to_string(GetCurrentProcessId());
    const std::string gone = "4294967292"; // no process has this id
    // This machine's names; an earlier version's said no machine and are judged as this machine's.
    const std::string mine = "~tlm" + win32::thisMachine() + "-", earlier = "~tlm";
    const auto leftover = [&](const std::string& folder, const std::string& name, int hoursOld = 0) {
        writeBytes(folder + "\\" + name, "a whole copy of what was being written");
        if (hoursOld == 0) return;
        HANDLE file = CreateFileW(wide(folder + "\\" + name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER then{{now.dwLowDateTime, now.dwHighDateTime}};
        then.QuadPart -= std::uint64_t(hoursOld) * 3600 * 10'000'000;
        const FILETIME old{then.LowPart, then.HighPart};
        EXPECT_TRUE(SetFileTime(file, &old, &old, &old));
        CloseHandle(file);
    };
    makeFolder(dir / "to");
    for (const std::string& folder : {dir.path, dir / "to"}) {
        leftover(folder, mine + gone + "-1.tmp");
        leftover(folder, mine + ours + "-7.tmp"); // an earlier process with our id
        leftover(folder, mine + running + "-1.tmp");
        // A copy takes its source's times: a file three hours "old" may be one the process is writing now.
        leftover(folder, mine + running + "-2.tmp", 3);
        leftover(folder, earlier + gone + "-9.tmp");
        leftover(folder, earlier + running + "-9.tmp");
        for (const char* name : {"~tlm12.tmp", "~tlmx-1.tmp", "~tlm12-1.tmp.bak", "a~tlm12-1.tmp",
                                 "~tlm-1.tmp", "~tlm0123456789abcdef-12.tmp", "~tlm0123456789ABCDEF-1-2.tmp"})
            leftover(folder, name);
    }
    leftover(dir.path, mine + gone + "-2.tmp");
    SetFileAttributesW(wide(dir / (mine + gone + "-2.tmp")).c_str(), FILE_ATTRIBUTE_READONLY);
    makeFolder(dir / (mine + gone + "-3.tmp"));
    const Names kept = {"~tlm-1.tmp",
                        "~tlm0123456789ABCDEF-1-2.tmp",
                        "~tlm0123456789abcdef-12.tmp",
                        earlier + running + "-9.tmp",
                        mine + running + "-1.tmp",
                        mine + running + "-2.tmp",
                        "~tlm12-1.tmp.bak",
                        "~tlm12.tmp",
                        "~tlmx-1.tmp",
                        "a~tlm12-1.tmp"};

    fs.replaceFile(dir / "settings.ini", "[s]");
    Names expected = kept;
    expected.insert(expected.end(), {"settings.ini", "to", mine + gone + "-3.tmp"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(dir.path), expected);

    writeBytes(dir / "new.gif", "GIF89a");
    EXPECT_NO_THROW(fs.copyFile(dir / "new.gif", dir / "to\\lvback.gif"));
    expected = kept;
    expected.push_back("lvback.gif");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(dir / "to"), expected);

    // Once its process has ended, its files go at the next save.
    TerminateProcess(other.hProcess, 0);
    WaitForSingleObject(other.hProcess, 5000);
    CloseHandle(other.hThread);
    CloseHandle(other.hProcess);
    fs.replaceFile(dir / "settings.ini", "[t]");
    const Names left = entriesOf(dir.path);
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [&](const std::string& name) {
                                return name.starts_with(mine + running) ||
                                       name.starts_with(earlier + running);
                            }),
              0);
}

// A folder shared by two machines (two computers, or two Wine servers on one folder): process ids mean
// nothing across them and the same id may run on both, so a temporary file is judged only by the machine
// that made it. Two file systems of one process stand for copies on two machines whose ids coincide.
TEST_F(FileSystemTest, AnotherMachinesTemporaryFileIsNeverTaken) {
    const std::string here = win32::machineHash("here"), there = win32::machineHash("there");
    ASSERT_NE(here, there);
    win32::Win32FileSystem ours(here), theirs(there);
    const std::string gone = "4294967292";
    // Their copy is under way: its temporary file is written and not yet renamed when ours saves.
    writeBytes(dir / "lvback.gif", "GIF89a theirs");
    {
        win32::TemporaryFile inFlight(dir / "lvback.gif", there);
        ASSERT_TRUE(inFlight.usable());
        writeBytes(dir / ("~tlm" + there + "-" + gone + "-1.tmp"), "theirs, their process unknown here");
        writeBytes(dir / ("~tlm" + here + "-" + gone + "-1.tmp"), "ours, left by a run that ended");
        ours.replaceFile(dir / "settings.ini", "[ours]");
        ASSERT_TRUE(CopyFileW(wide(dir / "lvback.gif").c_str(), inFlight.path(), FALSE));
        EXPECT_TRUE(win32::moveIntoPlace(inFlight, dir / "logo.gif", INVALID_FILE_ATTRIBUTES));
    }
    EXPECT_EQ(readBytes(dir / "logo.gif"), "GIF89a theirs");
    EXPECT_EQ(entriesOf(dir.path),
              (Names{"logo.gif", "lvback.gif", "settings.ini", "~tlm" + there + "-" + gone + "-1.tmp"}));

    // Their machine removes its own leftover.
    theirs.replaceFile(dir / "settings.ini", "[theirs]");
    EXPECT_EQ(entriesOf(dir.path), (Names{"logo.gif", "lvback.gif", "settings.ini"}));
    EXPECT_EQ(win32::thisMachine(), win32::thisMachine());
    EXPECT_EQ(win32::thisMachine().size(), 16u);
}

// Folder names whose second byte is 0x5C, the byte of a backslash.
TEST_F(FileSystemTest, DoubleByteFolderNames) {
    const std::string folder = dir / "ソ表";
    makeFolder(folder);
    const std::string picture = folder + "\\" + "ソ.gif";
    writeBytes(picture, "GIF89a");
    EXPECT_TRUE(fs.directoryExists(folder));
    EXPECT_TRUE(fs.fileExists(picture));
    EXPECT_EQ(fs.findFiles(folder + "\\*.gif"), Names{"ソ.gif"});
    EXPECT_NO_THROW(fs.copyFile(picture, folder + "\\copy.gif"));
    EXPECT_NO_THROW(fs.copyFile(picture, folder + "\\copy.gif"));
    fs.replaceFile(folder + "\\x.ini", "x");
    fs.replaceFile(folder + "\\x.ini", "y");
    EXPECT_EQ(fs.readFile(folder + "\\x.ini"), "y");
    EXPECT_EQ(entriesOf(folder), (Names{"copy.gif", "x.ini", "ソ.gif"}));
}

TEST_F(FileSystemTest, SettingsFileBesideTheProgram) {
    const std::string folder = dir / "ソ";
    makeFolder(folder);
    const std::string exe = folder + "\\tolmarin.exe";
    const std::string ini = folder + "\\tolmarin.ini";
    writeBytes(ini, "; mine\r\n[Path]\r\nDesktopFileDir=D:\\walls\r\n[Mine]\r\nKeep=1\r\n");

    testing::MemoryMainWindow w;
    MainView view = w.view();
    LoadSettings(view, fs, exe);
    EXPECT_EQ(w.edtDesktopFileDir.value, "D:\\walls");
    EXPECT_EQ(w.edtMsgrFileDir.value, folder);
    w.window.x = 7;
    SaveSettings(view, fs, exe);
    // The file is in the system's code page, as earlier versions wrote it.
    const std::string stored = ansiCodePage().fromUtf8(folder).value();
    EXPECT_EQ(readBytes(ini), "[Path]\r\nDesktopFileDir=D:\\walls\r\nMessengerPath=\r\nMessengerFileDir=" +
                                  stored + "\r\nIEToolbarFileDir=" + stored +
                                  "\r\n\r\n[Mine]\r\nKeep=1\r\n\r\n"
                                  "[MainWindow]\r\nLeft=7\r\nTop=80\r\nTab=0\r\n\r\n"
                                  "[Option]\r\nSaveWallpaper=1\r\n\r\n"
                                  "[ChangePermission]\r\nDesktop=0\r\nMessenger=0\r\nIEToolbar=0\r\n\r\n");
    EXPECT_EQ(entriesOf(folder), Names{"tolmarin.ini"});
}

// Read-only files: only meaningful for an ordinary user, since an administrator (root under Wine) writes
// through them. These tests skip themselves when the read-only file turns out writable.
bool writable(const std::string& path) {
    OpenHandle probe(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    return probe.valid();
}

class UnprivilegedFileSystem : public FileSystemTest {};

// Pictures copied from a read-only medium are read-only themselves. Their copies must still take an
// existing target's place, and be replaceable by the next copy. (Needs no skip: it must hold for anyone.)
TEST_F(UnprivilegedFileSystem, ReadOnlySourceIsCopied) {
    writeBytes(dir / "a.gif", "GIF89a a");
    writeBytes(dir / "b.gif", "GIF89a b");
    ASSERT_TRUE(SetFileAttributesW(wide(dir / "a.gif").c_str(), FILE_ATTRIBUTE_READONLY));
    makeFolder(dir / "to");
    writeBytes(dir / "to\\lvback.gif", "GIF89a old");
    EXPECT_NO_THROW(fs.copyFile(dir / "a.gif", dir / "to\\lvback.gif"));
    EXPECT_NO_THROW(fs.copyFile(dir / "a.gif", dir / "to\\logo.gif"));
    EXPECT_EQ(readBytes(dir / "to\\lvback.gif"), "GIF89a a");
    EXPECT_NO_THROW(fs.copyFile(dir / "b.gif", dir / "to\\logo.gif"));
    EXPECT_EQ(readBytes(dir / "to\\logo.gif"), "GIF89a b");
    EXPECT_EQ(entriesOf(dir / "to"), (Names{"logo.gif", "lvback.gif"}));
}

TEST_F(UnprivilegedFileSystem, ReadOnlySettingsFileIsNotReplaced) {
    const std::string exe = dir / "tolmarin.exe";
    const std::string ini = dir / "tolmarin.ini";
    const std::string content = "[MainWindow]\r\nLeft=1\r\n; note\r\n";
    writeBytes(ini, content);
    ASSERT_TRUE(SetFileAttributesW(wide(ini).c_str(), FILE_ATTRIBUTE_READONLY));
    if (writable(ini)) GTEST_SKIP() << "read-only files are writable for this user";

    testing::MemoryMainWindow w;
    MainView view = w.view();
    EXPECT_EQ(messageOf([&] { SaveSettings(view, fs, exe); }), "ファイル " + ini + " を作成できません");
    EXPECT_EQ(readBytes(ini), content);
    EXPECT_EQ(entriesOf(dir.path), Names{"tolmarin.ini"});
}

TEST_F(UnprivilegedFileSystem, ReadOnlyMessengerTargetIsNotOverwritten) {
    makeFolder(dir / "Messenger");
    const std::string target = dir / "Messenger\\lvback.gif";
    writeBytes(dir / "new.gif", "GIF89a new");
    writeBytes(target, "GIF89a old");
    ASSERT_TRUE(SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_READONLY));
    if (writable(target)) GTEST_SKIP() << "read-only files are writable for this user";

    EXPECT_THROW(fs.copyFile(dir / "new.gif", target), Error);
    EXPECT_EQ(readBytes(target), "GIF89a old");
    EXPECT_EQ(GetFileAttributesW(wide(target).c_str()) & FILE_ATTRIBUTE_READONLY,
              DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(entriesOf(dir / "Messenger"), Names{"lvback.gif"});
}

} // namespace
} // namespace tolmarin
