#pragma once
// Helpers for tests of real windows under Wine: pumping the application's messages, keys typed
// through the system's input, and modal dialogs recorded and answered from a hook on the test's thread.
#include "toolkit/Application.h"
#include "toolkit/Control.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tolmarin::testing {

// Handles the application's messages until the condition holds or the time is up; the condition's
// last value.
bool pumpUntil(toolkit::Application& app, const std::function<bool()>& condition, int timeoutMs = 3000);
// Handles messages for a while.
void pumpFor(toolkit::Application& app, int milliseconds);

// A key pressed and released through the system's input (the focused window of the foreground
// window receives it), with modifiers held around it; then the messages are handled.
struct Modifiers {
    bool alt = false;
    bool shift = false;
    bool control = false;
};
void pressKey(toolkit::Application& app, WORD key, Modifiers modifiers = {});

// A modal dialog (class #32770) as it came up.
struct ShownDialog {
    std::string caption;              // ANSI
    std::string text;                 // the static texts, joined by "\n"
    std::vector<std::string> buttons; // button texts in window order
    HICON icon = nullptr;             // the icon a message box shows
};

// While alive, records every dialog that the test's thread opens and answers it: by onShown when set,
// else by posting the next command of answers (IDCANCEL when none is left).
class DialogWatcher {
public:
    DialogWatcher();
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

    std::deque<int> answers;
    std::function<void(HWND dialog, const ShownDialog& shown)> onShown;
    std::vector<ShownDialog> shown;
    // Dialogs that fill themselves after they come up (file dialogs, the folder browser) are looked at
    // and answered this much later.
    int delayMs = 0;

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK delayed(HWND dialog, UINT, UINT_PTR id, DWORD);
    void handle(HWND dialog);
    HHOOK hook_;
};

// A box left to close by itself: should it still be up after `ms`, it is closed with Cancel, which the
// test then sees (rather than waiting forever).
void cancelIfStillUpAfter(HWND box, int ms);

// The system's stop, warning and information icons as message boxes show them.
HICON stopIcon();
HICON warningIcon();
HICON informationIcon();

// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; } // without trailing backslash
    std::string file(const std::string& name, const std::string& content = "") const;

private:
    std::string path_;
};

// Where the texts of a window do not fit, one line each: a label lower than a line of its font or
// covering a control that its place in the layout leaves clear, a list or drop-down list whose rows are
// lower than a line of its font. Empty when every text fits.
std::vector<std::string> textFitFaults(toolkit::Control& root);

// The text of a window as ANSI.
std::string windowText(HWND window);
// The client rectangle of a window in its parent's client coordinates.
RECT rectInParent(HWND window);

// Files and folders by names the code page cannot spell, made and removed through the wide functions.
// A folder made (one left by an earlier run is taken as it is).
bool makeFolder(const std::wstring& path);
// Writes the bytes into a new file (a failed test when it cannot be made).
void writeWide(const std::wstring& path, const std::string& content);
// Removes them at the end of a test: the scratch folder's own removal, through the code page, does not
// reach them.
struct RemoveWide {
    std::vector<std::wstring> files, folders;
    ~RemoveWide();
};

// The bitmap-open dialog with its preview pane, opened over owner and cancelled once it has come up:
// where the dialog, its pane and its list of files lay on the screen.
struct DialogPlaces {
    RECT box{};
    RECT pane{};
    RECT sizeLine{};         // the pane's line with the picture's size, above it
    RECT files{};            // the dialog's own list of files
    std::vector<RECT> own{}; // every control of the dialog's own that shows
};
DialogPlaces measurePictureDialog(HWND owner);

// Whether the rectangle lies wholly inside the other; the failure names both.
::testing::AssertionResult insideOf(const RECT& inner, const RECT& outer);

} // namespace tolmarin::testing
