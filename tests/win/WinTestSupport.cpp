/*
 * Drives real windows from tests: pumpUntil and pumpFor turn the application's message loop by
 * hand, and pressKey feeds keys through SendInput, then pumps until the queue drains.
 * DialogWatcher puts a CBT hook on the test's thread. Each #32770 window activated there is marked
 * once, read into a ShownDialog by handle (at once or after a timer) and answered by onShown or by
 * the answers queue. ScratchFolder, the wide-name helpers and RemoveWide make and remove files,
 * while textFitFaults, measurePictureDialog and insideOf check where controls lie.
 * cancelIfStillUpAfter maps thread timers to boxes so that a box left up is cancelled.
 */
#include "WinTestSupport.h"

#include "platform/CodePage.h"
#include "platform/win32/WideText.h"
#include "toolkit/Dialogs.h"
#include "toolkit/StdControls.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <map>

namespace tolmarin::testing {

namespace {

// Window tests run at the screen's true density, with the cursor parked where no window is.
class WindowTestEnvironment : public ::testing::Environment {
public:
    // Runs once before all tests; marking the process DPI aware stops the system from scaling its
    // windows, so measured rectangles are in real pixels.
    void SetUp() override {
        SetProcessDPIAware();
        // Screen size minus one is the last pixel on each axis, e.g. a 1920x1080 screen puts the
        // cursor at (1919, 1079).
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
};

// Registered during static initialisation; gtest owns and deletes the environment, and the pointer
// is kept only so that the call runs.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

// The hook and timer callbacks are plain functions with no user pointer, so they find the live
// watcher here. Only one watcher per thread is served: constructing a second overwrites this, and
// destroying either clears it.
thread_local DialogWatcher* currentWatcher = nullptr;

HICON systemIcon(LPCWSTR id) { return LoadIconW(nullptr, id); }

} // namespace

// Messages are processed before the condition is tested, so a condition that already holds returns
// after one pass. GetTickCount differences are unsigned, so the timeout still works across the
// counter's wrap. After the timeout the condition is asked once more and that value is returned.
bool pumpUntil(toolkit::Application& app, const std::function<bool()>& condition, int timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        app.processMessages();
        if (condition()) return true;
        if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return condition();
        // Sleeps up to 5 ms but wakes as soon as any input or message arrives, so the loop does
        // not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// A condition that never holds makes pumpUntil run for the whole period.
void pumpFor(toolkit::Application& app, int milliseconds) {
    pumpUntil(
        app, [] { return false; }, milliseconds);
}

void pressKey(toolkit::Application& app, WORD key, Modifiers modifiers) {
    std::vector<INPUT> inputs;
    auto add = [&](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        // Both the virtual key and its scan code are filled in, so receivers that read either one
        // see the key.
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    // Modifiers go down in control, shift, alt order and come up in reverse, e.g. control+shift+S
    // sends Ctrl down, Shift down, S down, S up, Shift up, Ctrl up.
    if (modifiers.control) add(VK_CONTROL, false);
    if (modifiers.shift) add(VK_SHIFT, false);
    if (modifiers.alt) add(VK_MENU, false);
    add(key, false);
    add(key, true);
    if (modifiers.alt) add(VK_MENU, true);
    if (modifiers.shift) add(VK_SHIFT, true);
    if (modifiers.control) add(VK_CONTROL, true);
    // All events go into one SendInput call, so other input cannot fall between them.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Until the keys and whatever they caused have been handled (and at least a moment).
    const DWORD start = GetTickCount();
    // Waits at least 20 ms, then until the high word of GetQueueStatus shows no new input or
    // messages, giving up after 2 s.
    pumpUntil(
        app, [&] { return GetTickCount() - start >= 20 && HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0; }, 2000);
}

// The hook covers only the current thread, so dialogs opened by other threads are not seen.
DialogWatcher::DialogWatcher() {
    currentWatcher = this;
    hook_ = SetWindowsHookExW(WH_CBT, hookProc, nullptr, GetCurrentThreadId());
}

// Unhooks before clearing the pointer; a delayed timer that fires afterwards finds no watcher and
// does nothing.
DialogWatcher::~DialogWatcher() {
    UnhookWindowsHookEx(hook_);
    currentWatcher = nullptr;
}

// HCBT_ACTIVATE comes each time a window is about to be activated, so a dialog that loses and
// regains focus arrives here again; the Seen property on the window makes each dialog handled only
// once.
LRESULT CALLBACK DialogWatcher::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    DialogWatcher* self = currentWatcher;
    if (code == HCBT_ACTIVATE && self) {
        const auto dialog = reinterpret_cast<HWND>(wParam);
        // Sixteen characters hold the six of the dialog class name plus the terminator; a longer
        // class name is cut short and fails the comparison.
        wchar_t className[16] = {};
        GetClassNameW(dialog, className, 16);
        if (std::wstring(className) == L"#32770" && !GetPropW(dialog, L"Tolmarin.Test.Seen")) {
            SetPropW(dialog, L"Tolmarin.Test.Seen", reinterpret_cast<HANDLE>(1));
            // With a delay, a timer on the dialog itself calls delayed later, giving a dialog that
            // fills its controls after activation time to do so.
            if (self->delayMs > 0)
                SetTimer(dialog, 0x7E57, static_cast<UINT>(self->delayMs), delayed);
            else
                self->handle(dialog);
        }
    }
    // Activation is never blocked: the hook always passes the event on and returns the next hook's
    // value.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The timer is killed first so that it fires only once.
void CALLBACK DialogWatcher::delayed(HWND dialog, UINT, UINT_PTR id, DWORD) {
    KillTimer(dialog, id);
    if (currentWatcher) currentWatcher->handle(dialog);
}

// Only direct children of the dialog are walked, in window order.
void DialogWatcher::handle(HWND dialog) {
    ShownDialog seen;
    seen.caption = windowText(dialog);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t childClass[32] = {};
        GetClassNameW(child, childClass, 32);
        const std::wstring kind = childClass;
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        // A static control is either the box's icon or a text; non-empty texts are joined with
        // newlines in window order.
        if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            if ((style & SS_TYPEMASK) == SS_ICON)
                seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            else if (!windowText(child).empty())
                seen.text += (seen.text.empty() ? "" : "\n") + windowText(child);
        } else if (_wcsicmp(kind.c_str(), L"Button") == 0 && (style & WS_VISIBLE)) {
            // Only visible buttons are listed, so buttons holds what the user could press.
            seen.buttons.push_back(windowText(child));
        }
    }
    // The record is stored before any answer, so the test sees it even when onShown takes over.
    shown.push_back(seen);
    // onShown replaces the automatic answer, so it must close the dialog itself, as
    // measurePictureDialog does.
    if (onShown) {
        onShown(dialog, shown.back());
        return;
    }
    // Once the queue is empty, every further dialog gets IDCANCEL, e.g. answers {IDYES} answers
    // the first box with Yes and the second with Cancel.
    int answer = IDCANCEL;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    // Posted rather than sent, so the dialog's own modal loop handles the click after the hook has
    // returned.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
}

// LoadIconW with no module returns the system's shared icon, so its handle can be compared with
// ShownDialog::icon.
HICON stopIcon() { return systemIcon(reinterpret_cast<LPCWSTR>(IDI_HAND)); }
HICON warningIcon() { return systemIcon(reinterpret_cast<LPCWSTR>(IDI_EXCLAMATION)); }
HICON informationIcon() { return systemIcon(reinterpret_cast<LPCWSTR>(IDI_ASTERISK)); }

// The process id plus a per-process counter keeps folders apart, e.g. the second folder of process
// 4120 is tolmarin-win-4120-2 under the temporary path, which GetTempPathA ends with a backslash.
ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    path_ = std::string(temp) + "tolmarin-win-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter);
    CreateDirectoryA(path_.c_str(), nullptr);
}

// SHFileOperationA removes the folder with everything in it, without prompts, error boxes or a
// progress window, any of which would stall a test.
ScratchFolder::~ScratchFolder() {
    std::string from = path_;
    from.push_back('\0'); // the shell wants a list of names ending in an empty one
    SHFILEOPSTRUCTA operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&operation);
}

// CREATE_ALWAYS replaces a file that is already there; the full path returned is the one tests
// open.
std::string ScratchFolder::file(const std::string& name, const std::string& content) const {
    const std::string path = path_ + "\\" + name;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

// The length is asked for first and one more character is allocated for the terminator; the string
// is then trimmed to what GetWindowTextW actually copied, because the text may be shorter, and
// narrow turns the result into the string returned.
std::string windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return narrow(text);
}

// GetWindowRect gives the whole window in screen coordinates; mapping both corners (two POINTs)
// into the parent's client space gives, for example, left = 10 for a control placed 10 px right of
// the client area's left edge.
RECT rectInParent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

namespace {

// The control's own font is selected into its DC for the measurement, and the old object is
// restored before the DC is released.
int lineHeight(HWND window) {
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

// A window's text, or its class where it has none (a list).
std::string describe(HWND window) {
    std::string text = windowText(window);
    if (!text.empty()) return text;
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return narrow(className);
}

// Rectangles that only touch at an edge do not overlap, because IntersectRect finds an empty
// intersection.
bool overlap(const RECT& a, const RECT& b) {
    RECT common{};
    return IntersectRect(&common, &a, &b) != 0;
}

// Walks every control under container depth first, adding one message per fault in the order
// visited.
void collectTextFitFaults(toolkit::Control& container, std::vector<std::string>& faults) {
    using namespace toolkit;
    for (Control* child : container.children()) {
        const HWND window = child->handle();
        const std::string name = windowText(window);
        if (dynamic_cast<Label*>(child)) {
            const RECT now = rectInParent(window);
            // A label lower than one line of its font, e.g. 13 px high with a 16 px line, cannot
            // show even one line.
            if (now.bottom - now.top < lineHeight(window)) faults.push_back("label cut off: " + name);
            // The place the layout gave the label: its 96-dpi bounds scaled to the control's dpi.
            // A sibling that is clear of this place but hit by the label's real rectangle means
            // the label grew onto it.
            const RECT layout = scale96(child->bounds96(), child->dpi());
            for (Control* sibling : container.children()) {
                const RECT other = rectInParent(sibling->handle());
                // Siblings that already overlap the label in the layout are left alone, so only
                // overlap caused by the label itself is reported.
                if (sibling != child && !overlap(layout, other) && overlap(now, other))
                    faults.push_back("label " + name + " covers " + describe(sibling->handle()));
            }
        } else if (dynamic_cast<ListBox*>(child)) {
            // Rows lower than a line of the list's font cannot show their text in full.
            if (SendMessageW(window, LB_GETITEMHEIGHT, 0, 0) < lineHeight(window))
                faults.push_back("list rows cut off");
        } else if (dynamic_cast<ComboBox*>(child)) {
            if (SendMessageW(window, CB_GETITEMHEIGHT, 0, 0) < lineHeight(window))
                faults.push_back("drop-down rows cut off");
        }
        // Every child is descended into, whatever its kind.
        collectTextFitFaults(*child, faults);
    }
}

} // namespace

std::vector<std::string> textFitFaults(toolkit::Control& root) {
    std::vector<std::string> faults;
    collectTextFitFaults(root, faults);
    return faults;
}

// A folder that is already there counts as success, so a rerun after an earlier run left it behind
// still proceeds.
bool makeFolder(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

void writeWide(const std::wstring& path, const std::string& content) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // ASSERT_NE returns from this void function when it fails, so nothing is written to an invalid
    // handle.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// Files go first because RemoveDirectoryW removes only empty folders; folders are removed in list
// order, so nested ones must be listed innermost first.
RemoveWide::~RemoveWide() {
    for (const auto& file : files)
        DeleteFileW(file.c_str());
    for (const auto& folder : folders)
        RemoveDirectoryW(folder.c_str());
}

// Opens a real OpenPictureDialog; the watcher's onShown measures it and then cancels it.
DialogPlaces measurePictureDialog(HWND owner) {
    toolkit::OpenPictureDialog dialog({.defaultExt = "bmp",
                                       .filter = "ビットマップ(*.bmp)|*.bmp",
                                       .options = OFN_HIDEREADONLY | OFN_ENABLESIZING});
    DialogWatcher watcher;
    // The file dialog builds its contents after activation, so it is measured 300 ms later.
    watcher.delayMs = 300;
    DialogPlaces places;
    watcher.onShown = [&](HWND shown, const ShownDialog&) {
        GetWindowRect(shown, &places.box);
        // The shell's file view is found by its class among the dialog's direct children.
        GetWindowRect(FindWindowExW(shown, nullptr, L"SHELLDLL_DefView", nullptr), &places.files);
        // The preview pane lives in a child dialog, which is found by asking each direct child for
        // the pane's id.
        HWND paneDialog = nullptr;
        for (HWND child = GetWindow(shown, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgItem(child, toolkit::kPreviewPaneId)) paneDialog = child;
        // Every other visible direct child counts as one of the dialog's own controls; the pane's
        // child dialog is left out so that its area is not counted.
        for (HWND child = GetWindow(shown, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            if (child != paneDialog && IsWindowVisible(child) && GetWindowRect(child, &r))
                places.own.push_back(r);
        }
        for (HWND child = GetWindow(shown, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (HWND found = GetDlgItem(child, toolkit::kPreviewPaneId)) {
                GetWindowRect(found, &places.pane);
                GetWindowRect(GetDlgItem(child, toolkit::kPreviewSizeId), &places.sizeLine);
            }
        // Cancelling makes execute return false, which the expectation below checks.
        PostMessageW(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    EXPECT_FALSE(dialog.execute(owner));
    return places;
}

::testing::AssertionResult insideOf(const RECT& inner, const RECT& outer) {
    // Formats a rectangle as (left, top)-(right, bottom) for the failure message.
    const auto text = [](const RECT& r) {
        return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
               ", " + std::to_string(r.bottom) + ")";
    };
    // Edges may coincide: a rectangle equal to the outer one counts as inside.
    if (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
        inner.bottom <= outer.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text(inner) << " is not inside " << text(outer);
}

namespace {

// Each box watched, by the timer that watches it: a box may be opened over another.
std::map<UINT_PTR, HWND> stuckBoxes;

// The entry is looked up and erased before anything is posted, so a box that has already closed
// only drops its entry.
void CALLBACK cancelStuckBox(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    const HWND box = stuckBoxes[id];
    stuckBoxes.erase(id);
    if (IsWindow(box)) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

} // namespace

// A thread timer without a window gets a fresh id from SetTimer, and that id keys the map, so
// boxes opened one over another each have their own timer. The callback runs only while this
// thread dispatches messages.
void cancelIfStillUpAfter(HWND box, int ms) {
    stuckBoxes[SetTimer(nullptr, 0, static_cast<UINT>(ms), cancelStuckBox)] = box;
}

} // namespace tolmarin::testing
