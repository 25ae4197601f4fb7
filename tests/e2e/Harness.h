#pragma once
// Drives the real tolmarin.exe from outside, as a user would: a scratch folder holding a copy of the
// program, its settings and pictures; the window found by its caption; buttons pressed by caption;
// the program's dialogs answered.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tolmarin::e2e {

// The program acts on posted clicks in its own time: polls until the condition holds or the time is up;
// the condition's last value.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// UTF-8 program texts to UTF-16 for comparison with window texts.
std::wstring wide(const std::string& utf8Text);
// A box of an unattended run: the message above the line that says it closes by itself (whatever the
// seconds left), or "<no countdown>" + the whole text when it lacks that line.
std::wstring messageOfSelfClosingBox(const std::wstring& text);
// ANSI (code page 932) text from UTF-8, for paths and registry values.
std::string ansiOf(const std::string& utf8Text);

// A folder of its own under the temporary folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The folder as ANSI text, without a trailing backslash.
    std::string ansi() const;
    std::filesystem::path file(const std::string& utf8Name) const;

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);
// A small 24-bit bitmap of one colour.
std::string bitmapBytes(int width, int height, unsigned char blue, unsigned char green, unsigned char red);
// A whole GIF of one pixel, told apart from others by its comment (of any length).
std::string gifBytes(const std::string& comment);

// Registry values under the current user or the machine, as ANSI text. view: 0 for the native view of
// the registry, KEY_WOW64_32KEY for the one 32-bit programs see.
std::optional<std::string> readRegistryText(HKEY root, const std::string& key, const std::string& name);
void writeRegistryText(HKEY root, const std::string& key, const std::string& name, const std::string& value,
                       REGSAM view = 0);
// A value of any type, as its stored bytes (a REG_DWORD as its four bytes, a text with its NUL).
void writeRegistryValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
                        const std::string& bytes);
// The stored type of a value; REG_NONE when it is missing.
DWORD registryValueType(HKEY root, const std::string& key, const std::string& name);
void deleteRegistryValue(HKEY root, const std::string& key, const std::string& name);
void deleteRegistryKey(HKEY root, const std::string& key, REGSAM view = 0);
bool registryKeyExists(HKEY root, const std::string& key);
// The same values with every character, through the wide functions.
std::optional<std::wstring> readRegistryWide(HKEY root, const std::string& key, const std::string& name);
void writeRegistryWide(HKEY root, const std::string& key, const std::string& name, const std::wstring& value);

// Saves values on construction and puts them back (or removes them) on destruction.
class RegistryGuard {
public:
    RegistryGuard(HKEY root, std::string key, std::vector<std::string> names);
    ~RegistryGuard();

private:
    HKEY root_;
    std::string key_;
    bool keyExisted_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The running program.
class Program {
public:
    // Copies tolmarin.exe (from beside the test program) into the folder and starts it with args.
    Program(const ScratchFolder& folder, const std::string& args);
    Program(const std::filesystem::path& folder, const std::string& args);
    ~Program(); // ends a program still running
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The visible top-level window of the program with this caption (UTF-8), waiting up to timeout.
    HWND waitForWindow(const std::string& caption,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Any top-level window of the program visible now with this caption, or null.
    HWND findWindow(const std::string& caption) const;
    // The first top-level window of the program visible now for which matches holds, or null.
    HWND findWindowWhere(const std::function<bool(HWND)>& matches) const;
    // The first descendant control whose text is caption (UTF-8), or null.
    static HWND findControl(HWND parent, const std::string& caption);
    static HWND findControlByClass(HWND parent, const wchar_t* className, int index = 0);
    static std::wstring text(HWND window);
    // Presses a button by posting BM_CLICK (a posted click never blocks the test on a modal loop).
    static void click(HWND button);
    // Presses the button with this caption in the window; fails the test when there is none.
    void clickButton(HWND window, const std::string& caption);
    // Waits for a dialog of the program with this caption, presses its button with buttonCaption, and
    // returns the dialog's message text.
    std::wstring answerDialog(const std::string& caption, const std::string& buttonCaption,
                              std::chrono::milliseconds timeout = std::chrono::seconds(15));

    // Waits for the program to end; nullopt when it did not end in time.
    std::optional<DWORD> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    DWORD processId() const { return info_.dwProcessId; }

private:
    PROCESS_INFORMATION info_{};
};

// The settings file as lines, without their CR LF.
std::vector<std::string> lines(const std::string& text);

} // namespace tolmarin::e2e
