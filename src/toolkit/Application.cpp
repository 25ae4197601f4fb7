#include "toolkit/Application.h"

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/Control.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Dpi.h"
#include "toolkit/Help.h"
#include "toolkit/Hints.h"

#include <commctrl.h>

#include <new>
#include <stdexcept>

namespace tolmarin::toolkit {

std::string errorBoxText(const std::string& message) {
    const std::size_t last = utf8Text().lastCharStart(message);
    if (last != std::string::npos &&
        static_cast<unsigned char>(message[last]) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

namespace {

// An operation that ran out of memory, in the user's words (UTF-8).
constexpr char kOutOfMemory[] = "メモリが足りないため、この操作を中止しました";

HICON loadIcon(HINSTANCE instance, int size) {
    if (auto icon = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, 0)))
        return icon;
    // A program file without an icon of its own (the tests) shows the system's application icon.
    return CopyIcon(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)));
}

// The control of the top-level window that the window lies in; null for windows of other code.
Control* topLevelOf(HWND window) {
    if (!window) return nullptr;
    return Control::fromHandle(GetAncestor(window, GA_ROOT));
}

} // namespace

Application::Application(HINSTANCE instance)
    : instance_(instance), hints_(std::make_unique<HintManager>(*this)) {
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const int dpi = screenDpi();
    icon_.reset(loadIcon(instance_, scale96(32, dpi)));
    smallIcon_.reset(loadIcon(instance_, scale96(16, dpi)));
}

Application::~Application() { hints_.reset(); }

std::string Application::exeName() const {
    // Every character of the folder's name as it is: the settings file and the help live beside it.
    std::wstring path(1024, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

void Application::run() {
    if (showMainForm && mainForm_) mainForm_->setVisible(true);
    while (!terminated_) {
        MSG message;
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == -1) break;
        if (result == 0) {
            terminated_ = true;
            break;
        }
        handleMessage(message);
    }
}

void Application::processMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!handleMessage(message)) break;
        // Work that handles messages as it goes keeps its busy cursor where the mouse moves: the window
        // under the mouse has just set its own.
        if ((message.message == WM_MOUSEMOVE || message.message == WM_NCMOUSEMOVE) && BusyCursor::anyShown())
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    }
}

void Application::terminate() { PostQuitMessage(0); }

bool Application::handleMessage(const MSG& message) {
    if (message.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL: hints_->cancel(); break;
    }
    hints_->messagePosted(message);
    Control* topLevel = topLevelOf(message.hwnd);
    if (!topLevel || !topLevel->preTranslateMessage(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (Control* focusTopLevel = topLevelOf(GetFocus())) focusTopLevel->updateDefaultButton();
    return true;
}

std::chrono::milliseconds Application::boxAutoClose() const {
    const bool seen = mainForm_ && IsWindowVisible(mainForm_->handle());
    return unattended && unattended() && !seen ? boxTimeout : std::chrono::milliseconds{0};
}

void Application::showException(const std::exception& error) { showErrorMessage(error.what()); }

void Application::showErrorMessage(const std::string& message) {
    hints_->cancel();
    showMessageBox(ownerWindow(), errorBoxText(message), wide(title), MB_OK | MB_ICONSTOP, boxAutoClose());
}

void Application::guard(const std::function<void()>& handler) {
    // A fault of the program itself is no message for the user: its text goes to the debugger's output,
    // and the box only says that the operation stopped.
    const auto internalError = [this](const char* what) {
        win32::writeDebugOutput(std::string("Tolmarin: internal error: ") + what);
        showErrorMessage("プログラムの内部エラーのため、この操作を中止しました");
    };
    try {
        handler();
    } catch (const ProgrammingError& error) {
        internalError(error.what());
    } catch (const std::bad_alloc&) {
        // The standard library's text ("std::bad_alloc") says nothing to a user.
        showErrorMessage(kOutOfMemory);
    } catch (const std::length_error&) { // a size past what this system can hold
        showErrorMessage(kOutOfMemory);
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        internalError("an exception of unknown type");
    }
}

HWND Application::ownerWindow() const {
    if (HWND active = GetActiveWindow()) return active;
    if (mainForm_ && IsWindow(mainForm_->handle())) return mainForm_->handle();
    return nullptr;
}

void Application::HelpCommand(UINT command, ULONG_PTR data) {
    if (helpHandler) {
        helpHandler(command, data);
        return;
    }
    showHelp(ownerWindow(), exeName(), helpFile, command, data);
}

} // namespace tolmarin::toolkit
