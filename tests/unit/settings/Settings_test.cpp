#include "settings/Settings.h"

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Unicode.h"
#include "support/FakeServices.h"
#include "support/MemoryControls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolmarin {
namespace {

using testing::FakeFileSystem;
using testing::MemoryMainWindow;

const std::string exeName = "C:\\Tools\\tolmarin.exe";
const std::string iniPath = "C:\\Tools\\tolmarin.ini";

// Every control's state, for comparing whole windows.
std::string snapshot(MemoryMainWindow& w) {
    std::string s = std::to_string(w.window.x) + "," + std::to_string(w.window.y) + " tab " +
                    std::to_string(w.pageMain.value);
    for (const auto* edit : {&w.edtMsgrPath, &w.edtDesktopFileDir, &w.edtMsgrFileDir, &w.edtIEToolbarFileDir})
        s += " [" + edit->value + "]";
    for (const auto* box :
         {&w.chkSaveWallpaper, &w.chkPermitChangeDesk, &w.chkPermitChangeMsgr, &w.chkPermitChangeIETbar})
        s += box->value ? " 1" : " 0";
    return s;
}

class SettingsTest : public ::testing::Test {
protected:
    FakeFileSystem files;
    MemoryMainWindow w;

    void load(const std::string& exe = exeName) {
        MainView view = w.view();
        LoadSettings(view, files, exe);
    }
    void loadFile(const std::string& content) {
        files.addFile(iniPath, content);
        load();
    }
    std::vector<std::string> save(const std::string& exe = exeName) {
        MainView view = w.view();
        return SaveSettings(view, files, exe);
    }
    std::string saved() {
        save();
        return *files.find(iniPath);
    }
};

TEST(SettingsPathsTest, FolderAndFileBesideTheProgram) {
    const std::string so = "ソ";
    struct Case {
        std::string exe, folder, file;
    } cases[] = {
        {"C:\\Tools\\tolmarin.exe", "C:\\Tools", "C:\\Tools\\tolmarin.ini"},
        {"C:\\tolmarin.exe", "C:\\", "C:\\tolmarin.ini"},
        {"\\\\server\\share\\tolmarin.exe", "\\\\server\\share", "\\\\server\\share\\tolmarin.ini"},
        // The trail byte of ソ is 0x5C: it is no backslash of its own.
        {"C:\\" + so + "\\" + so + ".exe", "C:\\" + so, "C:\\" + so + "\\tolmarin.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe);
        EXPECT_EQ(programFolder(c.exe), c.folder);
        EXPECT_EQ(settingsFilePath(c.exe), c.file);
    }
}

TEST_F(SettingsTest, NoFileGivesTheDefaults) {
    w.pageMain.value = 3;
    load();
    EXPECT_EQ(snapshot(w), "100,80 tab 0 [] [C:\\Tools] [C:\\Tools] [C:\\Tools] 1 0 0 0");
    EXPECT_TRUE(files.files.empty()); // reading creates nothing

    // A drive root keeps its backslash.
    load("D:\\tolmarin.exe");
    EXPECT_EQ(w.edtDesktopFileDir.value, "D:\\");
}

TEST_F(SettingsTest, UnusableValuesTakeTheirDefaults) {
    loadFile("[MainWindow]\r\nLeft=left\r\nTop=\r\nTab=x\r\n"
             "[Path]\r\nMessengerPath\r\n"
             "[Option]\r\nSaveWallpaper=yes\r\n"
             "[ChangePermission]\r\nDesktop=true\r\nMessenger=\r\nIEToolbar=on\r\n");
    EXPECT_EQ(snapshot(w), "100,80 tab 0 [] [C:\\Tools] [C:\\Tools] [C:\\Tools] 1 0 0 0");
}

TEST_F(SettingsTest, ReadingValues) {
    struct Case {
        const char* file;
        const char* controls;
    } cases[] = {
        {"[MainWindow]\r\nLeft=0x20\r\nTop=$20\r\nTab=5",
         "32,32 tab 5 [] [C:\\Tools] [C:\\Tools] [C:\\Tools] 1 0 0 0"},
        {"[MainWindow]\r\nLeft = 100 \r\nTop=-30000\r\nTab=7",
         "100,-30000 tab -1 [] [C:\\Tools] [C:\\Tools] [C:\\Tools] 1 0 0 0"},
        {"[MainWindow]\r\nTab=-1", "100,80 tab -1 [] [C:\\Tools] [C:\\Tools] [C:\\Tools] 1 0 0 0"},
        // Present but empty stays empty; texts are taken as they stand.
        {"[Path]\r\nMessengerPath=M:\\\r\nDesktopFileDir=\r\nMessengerFileDir=rel\\x\\\r\nIEToolbarFileDir=a="
         "b",
         "100,80 tab 0 [M:\\] [] [rel\\x\\] [a=b] 1 0 0 0"},
        {"[Option]\r\nSaveWallpaper=0\r\n[ChangePermission]\r\nDesktop=2\r\nMessenger=-1\r\nIEToolbar=$1",
         "100,80 tab 0 [] [C:\\Tools] [C:\\Tools] [C:\\Tools] 0 1 1 1"},
        // Letter case does not matter; the second of two sections of a name is the one read.
        {"[path]\r\ndesktopfiledir=first\r\n[Other]\r\nDesktopFileDir=other\r\n[PATH]\r\nDESKTOPFILEDIR="
         "second",
         "100,80 tab 0 [] [second] [C:\\Tools] [C:\\Tools] 1 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        w = MemoryMainWindow();
        loadFile(c.file);
        EXPECT_EQ(snapshot(w), c.controls);
    }
}

TEST_F(SettingsTest, OnePictureOnAllMonitorsIsAskedForInTheFileAndKeptByTheSave) {
    const struct {
        const char* file;
        bool same;
    } cases[] = {
        {"", false},
        {"[Option]\r\nSamePictureOnAllMonitors=1\r\n", true},
        {"[Option]\r\nSamePictureOnAllMonitors=0\r\n", false},
        {"[Option]\r\nSamePictureOnAllMonitors=yes\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        files.addFile(iniPath, c.file);
        MainView view = w.view();
        view.samePictureOnAllMonitors = !c.same;
        LoadSettings(view, files, exeName);
        EXPECT_EQ(view.samePictureOnAllMonitors, c.same);
        EXPECT_EQ(saved().find("SamePictureOnAllMonitors") != std::string::npos, *c.file != 0);
    }
}

TEST_F(SettingsTest, FileWrittenFromNothing) {
    w.window.x = -12;
    w.window.y = 34;
    w.edtMsgrPath.value = "";
    w.edtDesktopFileDir.value = "C:\\ソ";
    w.edtMsgrFileDir.value = "C:\\Tools";
    w.edtIEToolbarFileDir.value = "D:\\bars\\";
    w.chkPermitChangeMsgr.value = true;
    // The file is in the system's code page (932 here), as earlier versions wrote it.
    EXPECT_EQ(saved(), "[MainWindow]\r\nLeft=-12\r\nTop=34\r\nTab=0\r\n\r\n"
                       "[Path]\r\nMessengerPath=\r\nDesktopFileDir=C:\\\x83\x5C"
                       "\r\nMessengerFileDir=C:\\Tools\r\nIEToolbarFileDir=D:\\bars\\\r\n\r\n"
                       "[Option]\r\nSaveWallpaper=1\r\n\r\n"
                       "[ChangePermission]\r\nDesktop=0\r\nMessenger=1\r\nIEToolbar=0\r\n\r\n");
}

TEST_F(SettingsTest, UsersFileKeepsWhatTheProgramDoesNotWrite) {
    loadFile("; written by hand\r\n"
             "stray=before any section\r\n"
             "[mainwindow]\r\n"
             "  left = 5\r\n"
             "Extra=keep me\r\n"
             "\r\n"
             "[ path ]\r\n"
             "desktopfiledir=old\r\n"
             "[Option]\r\n"
             "SaveWallpaper=2\r\n"
             "Colour=red=green=blue\r\n"
             "[Path]\r\n"
             "MessengerPath=C:\\Messenger\r\n"
             "; comment inside\r\n"
             "bare words\r\n"
             "[Unknown]\r\n"
             "Key=value");
    EXPECT_EQ(w.window.x, 5);
    EXPECT_EQ(w.edtDesktopFileDir.value, "C:\\Tools"); // the first Path section is not read
    EXPECT_EQ(w.edtMsgrPath.value, "C:\\Messenger");
    EXPECT_TRUE(w.chkSaveWallpaper.value);

    w.pageMain.value = -1;
    w.edtDesktopFileDir.value = "D:\\walls";
    EXPECT_EQ(saved(), "[mainwindow]\r\nLeft=5\r\nExtra=keep me\r\nTop=80\r\nTab=-1\r\n\r\n"
                       "[path]\r\ndesktopfiledir=old\r\n\r\n"
                       "[Option]\r\nSaveWallpaper=1\r\nColour=red=green=blue\r\n\r\n"
                       "[Path]\r\nMessengerPath=C:\\Messenger\r\nbare words\r\nDesktopFileDir=D:\\walls\r\n"
                       "MessengerFileDir=C:\\Tools\r\nIEToolbarFileDir=C:\\Tools\r\n\r\n"
                       "[Unknown]\r\nKey=value\r\n\r\n"
                       "[ChangePermission]\r\nDesktop=0\r\nMessenger=0\r\nIEToolbar=0\r\n\r\n");
}

TEST_F(SettingsTest, SavedSettingsReadBackTheSame) {
    w.window.x = 2000;
    w.window.y = -5;
    w.pageMain.value = -1;
    w.edtMsgrPath.value = "C:\\ソフト\\Messenger";
    w.edtDesktopFileDir.value = "";
    w.edtMsgrFileDir.value = "x=y";
    w.chkSaveWallpaper.value = false;
    w.chkPermitChangeDesk.value = w.chkPermitChangeIETbar.value = true;
    save();
    const std::string before = snapshot(w);

    MemoryMainWindow fresh;
    MainView view = fresh.view();
    LoadSettings(view, files, exeName);
    EXPECT_EQ(snapshot(fresh), before);
}

// The file keeps the system's code page; a folder it cannot spell is stored so that it reaches the same
// folder, and shown by the name the user knows once read back.
TEST_F(SettingsTest, FoldersTheCodePageCannotSpell) {
    files.shortNames = {{"C:\\café", "CAFE~1"}, {"C:\\café\\Zoë-☕", "ZOE-~1"}};
    const struct {
        std::string folder;
        std::string stored; // what the file holds afterwards; "" for no line
        bool told;
    } cases[] = {
        {"C:\\café", "C:\\CAFE~1", false},
        {"C:\\café\\Zoë-☕\\pics", "C:\\CAFE~1\\ZOE-~1\\pics", false},
        {"C:\\cafe", "C:\\cafe", false}, // the folder beside it keeps its own name
        // No short name (a volume that keeps none): never a "?" nor "Zoe", the file keeps its old line.
        {"D:\\Zoë", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        files.files.clear();
        w = MemoryMainWindow();
        w.edtDesktopFileDir.value = c.folder;
        const std::vector<std::string> unstored = save();
        EXPECT_EQ(unstored, c.told ? std::vector<std::string>{c.folder} : std::vector<std::string>{});
        const std::string& text = *files.find(iniPath);
        const std::size_t line = text.find("DesktopFileDir=");
        EXPECT_EQ(line == std::string::npos ? "" : text.substr(line + 15, text.find('\r', line) - line - 15),
                  c.stored);
        if (c.told) continue;
        MemoryMainWindow fresh;
        MainView view = fresh.view();
        LoadSettings(view, files, exeName);
        EXPECT_EQ(fresh.edtDesktopFileDir.value, c.folder);
    }

    // An unstorable folder leaves the line the file held; the program's own folder as the default (the
    // program kept in "Zoë") comes back by itself at the next start and is not worth a word.
    files.files.clear();
    files.addFile("D:\\Zoë\\tolmarin.ini", "[Path]\r\nMessengerFileDir=C:\\old\r\n");
    w = MemoryMainWindow();
    w.edtDesktopFileDir.value = w.edtIEToolbarFileDir.value = "D:\\Zoë";
    w.edtMsgrFileDir.value = "D:\\Zoë\\gifs";
    w.edtMsgrPath.value = "";
    EXPECT_EQ(save("D:\\Zoë\\tolmarin.exe"), std::vector<std::string>{"D:\\Zoë\\gifs"});
    EXPECT_EQ(*files.find("D:\\Zoë\\tolmarin.ini"),
              "[Path]\r\nMessengerFileDir=C:\\old\r\nMessengerPath=\r\n\r\n"
              "[MainWindow]\r\nLeft=100\r\nTop=80\r\nTab=0\r\n\r\n"
              "[Option]\r\nSaveWallpaper=1\r\n\r\n"
              "[ChangePermission]\r\nDesktop=0\r\nMessenger=0\r\nIEToolbar=0\r\n\r\n");
}

// The folders read ahead of the window, for their searches to start early, are the ones the edits get.
TEST_F(SettingsTest, PictureFoldersReadAheadAreTheEditsFolders) {
    files.shortNames = {{"C:\\café", "CAFE~1"}};
    const char* const contents[] = {
        nullptr, // no file: the program's folder for each
        "[Path]\r\nDesktopFileDir=D:\\walls\r\nIEToolbarFileDir=C:\\CAFE~1\r\nMessengerPath=C:\\m\r\n",
        "[Path]\r\nMessengerFileDir=\r\n",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(content ? content : "no file");
        files.files.clear();
        if (content) files.addFile(iniPath, content);
        w = MemoryMainWindow();
        load();
        const std::optional<PictureFolders> ahead = readPictureFolders(files, exeName);
        ASSERT_TRUE(ahead);
        EXPECT_EQ(ahead->desktop, w.edtDesktopFileDir.value);
        EXPECT_EQ(ahead->messenger, w.edtMsgrFileDir.value);
        EXPECT_EQ(ahead->toolbar, w.edtIEToolbarFileDir.value);
    }
    files.addFile(iniPath, contents[1]);
    EXPECT_EQ(readPictureFolders(files, exeName)->toolbar, "C:\\café"); // by its long name
    files.unreadable.insert(utf8Text().upper(iniPath));
    EXPECT_FALSE(readPictureFolders(files, exeName)); // LoadSettings tells why
}

// A whole file as the program writes it, with the given bytes as the desktop folder and as a line of the
// user's own: loaded and saved unchanged, it must come back byte for byte.
std::string settingsText(const std::string& desk, const std::string& mine) {
    return "[MainWindow]\r\nLeft=100\r\nTop=80\r\nTab=0\r\n\r\n"
           "[Path]\r\nMessengerPath=C:\\m\r\nDesktopFileDir=" +
           desk +
           "\r\nMessengerFileDir=C:\\m\r\nIEToolbarFileDir=C:\\t\r\n\r\n"
           "[Option]\r\nSaveWallpaper=1\r\n\r\n"
           "[ChangePermission]\r\nDesktop=0\r\nMessenger=0\r\nIEToolbar=0\r\n\r\n"
           "[Mine]\r\nNote=" +
           mine + "\r\n\r\n";
}

enum class Stored { CodePage, Utf8, Utf8Bom, Utf16 };

std::string fileOf(Stored stored, const std::string& text) {
    switch (stored) {
    case Stored::CodePage:
    case Stored::Utf8: return text;
    case Stored::Utf8Bom: return "\xEF\xBB\xBF" + text;
    case Stored::Utf16: break;
    }
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : toUtf16(text)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Files written on systems of other code pages, and by Unicode editors, read on each system: every byte
// the user did not change comes back as it was. A folder whose bytes are no text of the system's code
// page is shown as well as it can be; a folder the user types is written in the file's own encoding.
TEST_F(SettingsTest, FilesOfOtherCodePagesAndUnicodeEditorsKeepTheirBytes) {
    const struct {
        unsigned system;
        Stored stored;
        std::string desk;                 // the folder's bytes in the file's text
        std::optional<std::string> shown; // what its edit shows; nothing where the code page's own
                                          // reading of foreign bytes is all there is to see
    } cases[] = {
        // Code page 1252's "café" and "Zoë Photos" on a Japanese system: E9 and EB start characters
        // there, and neither is one (the blank after EB is read as a blank).
        {932, Stored::CodePage, "C:\\caf\xE9", "C:\\caf\uFFFD"},
        {932, Stored::CodePage, "D:\\Zo\xEB Photos", "D:\\Zo\uFFFD Photos"},
        {932, Stored::CodePage, "D:\\\xD4\xEE\xF2\xEE", std::nullopt}, // Cyrillic of code page 1251
        {932, Stored::CodePage, "D:\\\xBB\xAD\xCF\xF1", std::nullopt}, // Chinese of code page 936
        {932, Stored::CodePage, "D:\\\x89\xE6\x91\x9C", "D:\\画像"},
        {932, Stored::Utf8, "D:\\画像", "D:\\画像"}, // Notepad's UTF-8 without a byte order mark
        {932, Stored::Utf8Bom, "D:\\画像", "D:\\画像"},
        {932, Stored::Utf16, "D:\\画像-☕", "D:\\画像-☕"},
        {1252, Stored::CodePage, "C:\\caf\xE9", "C:\\café"},
        {1252, Stored::CodePage, "D:\\\x89\xE6\x91\x9C", std::nullopt}, // code page 932 on an English one
        {1252, Stored::Utf8Bom, "D:\\画像", "D:\\画像"},
        {1252, Stored::Utf16, "D:\\画像", "D:\\画像"},
        {936, Stored::CodePage, "C:\\caf\xE9", "C:\\caf\uFFFD"},
        {936, Stored::CodePage, "D:\\\xBB\xAD\xCF\xF1", "D:\\画像"},
        {936, Stored::Utf8, "D:\\Фото", "D:\\Фото"},
        {1251, Stored::CodePage, "D:\\\xD4\xEE\xF2\xEE", "D:\\Фото"},
        {1251, Stored::CodePage, "C:\\caf\xE9", "C:\\cafй"},
        {1251, Stored::Utf16, "D:\\Фото", "D:\\Фото"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.system) + " " + std::to_string(static_cast<int>(c.stored)) + " " +
                     c.desk);
        const CodePage* system = windowsCodePage(c.system);
        ASSERT_NE(system, nullptr);
        const std::string file = fileOf(c.stored, settingsText(c.desk, c.desk));
        files.files.clear();
        files.addFile(iniPath, file);
        w = MemoryMainWindow();
        MainView view = w.view();
        LoadSettings(view, files, exeName, *system);
        if (c.shown) {
            EXPECT_EQ(w.edtDesktopFileDir.value, *c.shown);
        }
        EXPECT_EQ(SaveSettings(view, files, exeName, *system), std::vector<std::string>{});
        EXPECT_EQ(*files.find(iniPath), file);

        // A folder the user types goes into the file in its own encoding; one that no code page spells
        // (and that has no short name) fits only a Unicode file, and a file in a code page keeps its line.
        w.edtDesktopFileDir.value = "D:\\☕";
        const bool unicode = c.stored != Stored::CodePage;
        EXPECT_EQ(SaveSettings(view, files, exeName, *system),
                  unicode ? std::vector<std::string>{} : std::vector<std::string>{"D:\\☕"});
        EXPECT_EQ(*files.find(iniPath), unicode ? fileOf(c.stored, settingsText("D:\\☕", c.desk)) : file);
    }
}

TEST_F(SettingsTest, SaveReadsTheFileAfresh) {
    loadFile("[Path]\r\nDesktopFileDir=mine\r\n");
    files.addFile(iniPath, "[Other]\r\nAdded=by someone else\r\n");
    const std::string text = saved();
    EXPECT_EQ(text.rfind("[Other]\r\nAdded=by someone else\r\n\r\n[MainWindow]\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("DesktopFileDir=mine\r\n"), std::string::npos);
}

TEST_F(SettingsTest, UnreadableFileSetsNoControl) {
    const std::string content = "[MainWindow]\r\nLeft=1\r\nTab=3\r\n[Option]\r\nSaveWallpaper=0\r\n";
    files.addFile(iniPath, content);
    files.unreadable.insert(utf8Text().upper(iniPath));
    const std::string before = snapshot(w);
    try {
        load();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル C:\\Tools\\tolmarin.ini は開けません");
    }
    EXPECT_EQ(snapshot(w), before);

    // Saving stops before anything is written.
    EXPECT_THROW(save(), Error);
    EXPECT_EQ(*files.find(iniPath), content);
}

TEST_F(SettingsTest, FailedSaveLeavesTheFile) {
    const std::string content = "[MainWindow]\r\nLeft=1\r\n; note\r\n";
    files.addFile(iniPath, content);
    files.refusedTargets.insert(utf8Text().upper(iniPath));
    w.window.x = 500;
    try {
        save();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル C:\\Tools\\tolmarin.ini を作成できません");
    }
    EXPECT_EQ(*files.find(iniPath), content);
}

} // namespace
} // namespace tolmarin
