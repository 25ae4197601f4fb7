/*
 * Helpers shared by the end-to-end tests. They convert text between UTF-8, UTF-16 and the ANSI
 * code page, make scratch folders that delete themselves, write files, pictures and registry
 * values, and use RegistryGuard to save named values when built and put them back when destroyed.
 * Program copies tolmarin.exe into a folder, starts it and drives its windows from outside,
 * through window messages only: it finds windows and controls by caption or class, posts button
 * clicks, answers dialogs and waits for the exit. A test builds a Program, waits for its window
 * and then drives it; destroying the Program kills a run still going.
 */
#include "e2e/Harness.h"

#include "graphics/BmpEncoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace tolmarin::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Measures first (a null buffer returns the needed count of UTF-16 units), then converts into a
// string of exactly that size. Empty text returns at once, without calling the conversion.
std::wstring wide(const std::string& utf8Text) {
    if (utf8Text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), int(utf8Text.size()), nullptr, 0);
    std::wstring result(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), int(utf8Text.size()), result.data(), n);
    return result;
}

namespace {

// Same two-call pattern as wide, into the given code page. CP_ACP gives the ANSI bytes that the
// settings files written by the tests carry as paths.
std::string narrow(const std::wstring& text, UINT codePage) {
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(std::size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), result.data(), n, nullptr, nullptr);
    return result;
}

// The folder of the running test executable, where Program expects to find the tolmarin.exe it
// copies. n is the count of characters copied, so the path ends where the name does.
fs::path testProgramFolder() {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    return fs::path(std::wstring(buffer, n)).parent_path();
}

} // namespace

// Cuts the countdown line that a self-closing box adds after a blank line. For example,
// "A\r\n\r\n(この画面は 10 秒後に自動的に閉じます)" gives "A". Without that ending, the text comes back marked
// "<no countdown>", so a comparison against the bare message fails and shows what was there.
std::wstring messageOfSelfClosingBox(const std::wstring& text) {
    const std::size_t line = text.rfind(L"\r\n\r\n(この画面は ");
    if (line == std::wstring::npos || !text.ends_with(L" 秒後に自動的に閉じます)"))
        return L"<no countdown>" + text;
    return text.substr(0, line);
}

std::string ansiOf(const std::string& utf8Text) { return narrow(wide(utf8Text), CP_ACP); }

// The folder name holds the process id and a counter, so each folder is distinct within a run.
// remove_all first clears anything left by an earlier process that had the same id.
ScratchFolder::ScratchFolder() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            (L"tolmarin-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The non-throwing overload: a file still held open, for example by a program that has not
    // ended yet, must not make the destructor throw.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::ansi() const { return narrow(path_.wstring(), CP_ACP); }

fs::path ScratchFolder::file(const std::string& utf8Name) const { return path_ / wide(utf8Name); }

// Binary and truncating, so the file holds exactly these bytes, CR LF pairs included, whatever it
// held before.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that cannot be opened yields an empty string. Tests that need a file present check for a
// non-empty size.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A picture of one colour. Each pixel takes three bytes in blue, green, red order, as the 24-bit
// rows of Bitmap hold them.
std::string bitmapBytes(int width, int height, unsigned char blue, unsigned char green, unsigned char red) {
    Bitmap bitmap;
    bitmap.setSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = bitmap.scanLine(y) + 3 * x;
            pixel[0] = blue, pixel[1] = green, pixel[2] = red;
        }
    return encodeBmp24(bitmap);
}

// The comment goes in pieces of at most 255 bytes, each preceded by its length byte. A 64 KiB
// comment becomes 257 full pieces and one of 1 byte; an empty comment adds no piece. The fixed
// bytes before and after the pieces complete the file.
std::string gifBytes(const std::string& comment) {
    std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 19);
    gif += "\x21\xFE";
    for (std::size_t at = 0; at < comment.size(); at += 255) {
        const std::string part = comment.substr(at, 255);
        gif += char(part.size()) + part;
    }
    gif += std::string("\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4C\x01\x00;", 17);
    return gif;
}

// Gives nullopt when the key or the value is missing, and also when the value is not REG_SZ or
// REG_EXPAND_SZ. The first query gets the size in bytes, terminator included. Cutting at the first
// NUL drops that terminator.
std::optional<std::string> readRegistryText(HKEY root, const std::string& key, const std::string& name) {
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<std::string> result;
    if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::string data(size, '\0');
        RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        result = data.substr(0, data.find('\0'));
    }
    RegCloseKey(handle);
    return result;
}

// The byte count includes the terminating NUL. view adds a registry view flag to the access mask.
// The ASSERT returns from this function, and only from it, when the key cannot be opened or made.
void writeRegistryText(HKEY root, const std::string& key, const std::string& name, const std::string& value,
                       REGSAM view) {
    HKEY handle;
    ASSERT_EQ(
        RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &handle, nullptr),
        ERROR_SUCCESS);
    RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD(value.size() + 1));
    RegCloseKey(handle);
}

// Writes the bytes as given, with the given type, and adds no terminator.
void writeRegistryValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
                        const std::string& bytes) {
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   DWORD(bytes.size()));
    RegCloseKey(handle);
}

// A missing key and a missing value both give REG_NONE, the same answer as a value actually stored
// with that type.
DWORD registryValueType(HKEY root, const std::string& key, const std::string& name) {
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return REG_NONE;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        type = REG_NONE;
    RegCloseKey(handle);
    return type;
}

// Does nothing when the key cannot be opened. A failed delete is not reported.
void deleteRegistryValue(HKEY root, const std::string& key, const std::string& name) {
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS) return;
    RegDeleteValueA(handle, name.c_str());
    RegCloseKey(handle);
}

// The result is ignored, so a key that cannot be deleted stays as it was, silently.
void deleteRegistryKey(HKEY root, const std::string& key, REGSAM view) {
    RegDeleteKeyExA(root, key.c_str(), view, 0);
}

// The buffer holds one wide character more than the reported size. The string therefore ends in
// NUL even when the stored value lacks one or has an odd byte count.
std::optional<std::wstring> readRegistryWide(HKEY root, const std::string& key, const std::string& name) {
    HKEY handle;
    if (RegOpenKeyExW(root, wide(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<std::wstring> result;
    const std::wstring wideName = wide(name);
    if (RegQueryValueExW(handle, wideName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        RegQueryValueExW(handle, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size);
        result = data.substr(0, data.find(L'\0'));
    }
    RegCloseKey(handle);
    return result;
}

// The size is in bytes: (characters + terminator) × 2.
void writeRegistryWide(HKEY root, const std::string& key, const std::string& name,
                       const std::wstring& value) {
    HKEY handle;
    ASSERT_EQ(
        RegCreateKeyExW(root, wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(handle, wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

bool registryKeyExists(HKEY root, const std::string& key) {
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// Records whether the key existed. For each name it records the text value, or nullopt when the
// value is absent or not a string.
RegistryGuard::RegistryGuard(HKEY root, std::string key, std::vector<std::string> names)
    : root_(root), key_(std::move(key)), keyExisted_(registryKeyExists(root_, key_)) {
    for (auto& name : names)
        saved_.emplace_back(name, readRegistryText(root_, key_, name));
}

// A key that did not exist is deleted whole, taking every value the test wrote with it. Otherwise
// each saved value is written back as REG_SZ, and each one that was absent is deleted again.
RegistryGuard::~RegistryGuard() {
    if (!keyExisted_) {
        deleteRegistryKey(root_, key_);
        return;
    }
    for (auto& [name, value] : saved_) {
        if (value)
            writeRegistryText(root_, key_, name, *value);
        else
            deleteRegistryValue(root_, key_, name);
    }
}

Program::Program(const ScratchFolder& folder, const std::string& args) : Program(folder.path(), args) {}

// The program looks for its settings next to its own file, and the tests write tolmarin.ini into
// the folder. So the exe must sit in that folder. skip_existing leaves a copy that is in use
// untouched.
Program::Program(const fs::path& folder, const std::string& args) {
    const fs::path exe = folder / L"tolmarin.exe";
    // Copied once per folder: copies of the program may be running from it already.
    fs::copy_file(testProgramFolder() / L"tolmarin.exe", exe, fs::copy_options::skip_existing);
    // The exe path is quoted so that a folder containing spaces stays one argument.
    std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
    if (!args.empty()) commandLine += L" " + wide(args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The program's own folder is not its working folder: it must find its settings by its file name.
    // A start refused for a moment by a loaded machine (seen once in a full run under Wine) is tried again
    // a few times; the error says why it was refused.
    DWORD error = ERROR_SUCCESS;
    // commandLine.data() is passed because CreateProcessW may write into the command-line buffer,
    // so it cannot be a constant string. The working folder is the temp folder on purpose, per the
    // comment above. Three tries, half a second apart.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           fs::temp_directory_path().c_str(), &startup, &info_))
            return;
        error = GetLastError();
        Sleep(500);
    }
    ADD_FAILURE() << "cannot start " << exe.string() << " (error " << error << ")";
}

Program::~Program() {
    // hProcess is null when the start failed, and then there is nothing to end or close.
    if (!info_.hProcess) return;
    // A program still running after the test is killed with exit code 99, and given up to 5
    // seconds to go before the handles close.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

// Walks the top-level windows and keeps the first that is visible, belongs to this program's
// process and satisfies matches. Returning FALSE from the callback stops the walk.
HWND Program::findWindowWhere(const std::function<bool(HWND)>& matches) const {
    struct Search {
        DWORD processId;
        const std::function<bool(HWND)>& matches;
        HWND found = nullptr;
    } search{info_.dwProcessId, matches};
    EnumWindows(
        [](HWND window, LPARAM param) CALLBACK -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid != s.processId || !IsWindowVisible(window) || !s.matches(window)) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Program::findWindow(const std::string& caption) const {
    const std::wstring wanted = wide(caption);
    return findWindowWhere([&](HWND window) { return text(window) == wanted; });
}

// Polls until the timeout. Each wait on the process handle doubles as the 50 ms pause, and the
// search gives up at once when the program has exited.
HWND Program::waitForWindow(const std::string& caption, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (HWND window = findWindow(caption)) return window;
        if (WaitForSingleObject(info_.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

// SMTO_ABORTIFHUNG with a 2-second limit keeps a hung window from stalling the test; its text then
// comes back empty. One extra character leaves room for the terminator, and the result is cut to
// the count actually copied.
std::wstring Program::text(HWND window) {
    // Asked of the window itself: the title the system keeps for another process's window can lag
    // behind what its controls show.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
    std::wstring result(std::size_t(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, WPARAM(result.size()), LPARAM(result.data()), SMTO_ABORTIFHUNG,
                        2000, &copied);
    result.resize(std::size_t(copied));
    return result;
}

// EnumChildWindows also visits grandchildren, so a caption is found inside pages and group boxes.
// The first exact match in the walk wins.
HWND Program::findControl(HWND parent, const std::string& caption) {
    struct ByCaption {
        std::wstring caption;
        HWND found = nullptr;
    } search{wide(caption)};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM param) CALLBACK -> BOOL {
            auto& s = *reinterpret_cast<ByCaption*>(param);
            if (text(window) == s.caption) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Counts matching children down from index. For index 2, the third child of that class is
// returned. Class names compare without regard to letter case.
HWND Program::findControlByClass(HWND parent, const wchar_t* className, int index) {
    struct ByClass {
        const wchar_t* className;
        int index;
        HWND found = nullptr;
    } search{className, index};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM param) CALLBACK -> BOOL {
            auto& s = *reinterpret_cast<ByClass*>(param);
            wchar_t name[64];
            GetClassNameW(window, name, 64);
            if (lstrcmpiW(name, s.className) == 0 && s.index-- == 0) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Posted rather than sent. A click that opens a modal dialog would otherwise keep the test waiting
// until that dialog closed, and the test could never answer it.
void Program::click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void Program::clickButton(HWND window, const std::string& caption) {
    HWND button = findControl(window, caption);
    ASSERT_NE(button, nullptr) << "no button " << caption;
    click(button);
}

// Waits for a window with the given caption, reads its message, then presses the named button. The
// window title is the caption, and a button's caption is its text.
std::wstring Program::answerDialog(const std::string& caption, const std::string& buttonCaption,
                                   std::chrono::milliseconds timeout) {
    HWND dialog = waitForWindow(caption, timeout);
    if (!dialog) {
        ADD_FAILURE() << "no dialog " << caption;
        return {};
    }
    // The message is the longest static text of the dialog.
    std::wstring message;
    // Static controls include an icon with empty text, so the longest text is taken as the
    // message. Buttons are of another class and are never counted.
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM param) CALLBACK -> BOOL {
            wchar_t name[32];
            GetClassNameW(child, name, 32);
            auto& best = *reinterpret_cast<std::wstring*>(param);
            if (lstrcmpiW(name, L"Static") == 0 && text(child).size() > best.size()) best = text(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&message));
    HWND button = findControl(dialog, buttonCaption);
    if (!button) {
        ADD_FAILURE() << "no button " << buttonCaption << " in " << caption;
        return message;
    }
    // The wait below allows up to 200 × 25 ms, that is 5 seconds.
    click(button);
    // Wait for the dialog to go, so the next search does not find it again.
    for (int i = 0; i < 200 && IsWindow(dialog) && IsWindowVisible(dialog); ++i)
        std::this_thread::sleep_for(25ms);
    return message;
}

// nullopt means the program was still running when the timeout ran out; otherwise the process's
// exit code is returned.
std::optional<DWORD> Program::waitForExit(std::chrono::milliseconds timeout) {
    if (WaitForSingleObject(info_.hProcess, DWORD(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

// Splits text at CR LF. A final CR LF adds no empty line, "a\r\n\r\nb" gives "a", "" and "b", and
// empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return result;
}

} // namespace tolmarin::e2e
