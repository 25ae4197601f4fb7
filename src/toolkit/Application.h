#pragma once
// The application object: title, help file, icon, hint handler, the message loop and the error box.
#include "toolkit/Handle.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace tolmarin::toolkit {

class Control;
class HintManager;

// What the application asks the hint handler before it shows a hint. Coordinates are client
// coordinates of HintControl.
struct HintInfo {
    Control* HintControl = nullptr;
    POINT CursorPos{};
    RECT CursorRect{}; // the hint stays while the cursor stays inside; the control's client area first
    std::string HintStr;
};
using ShowHintEvent = std::function<void(std::string& hintStr, bool& canShow, HintInfo& hintInfo)>;

// The message of an error as the error box shows it: "." appended when the code of its last character
// is greater than that of ".". Whole characters.
std::string errorBoxText(const std::string& message);

class Application {
public:
    explicit Application(HINSTANCE instance = GetModuleHandleW(nullptr));
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::string title;    // caption of the error box and of the taskbar button
    std::string helpFile; // a bare name such as "tolmarin.hlp", served from the program's folder
    bool showMainForm = true;
    ShowHintEvent onShowHint;
    int hintPause = 500; // ms the cursor rests before a hint is asked for

    HINSTANCE instance() const { return instance_; }
    // The icon MAINICON of the program file, at the size of a window's large icon and at the small one.
    HICON icon() const { return icon_.get(); }
    HICON smallIcon() const { return smallIcon_.get(); }
    // Full path of the running program file.
    std::string exeName() const;

    // The window whose close ends the application (a form); the process entry names it once the window
    // is made.
    void setMainForm(Control& form) { mainForm_ = &form; }
    // Shows the main form unless showMainForm is false by then, and handles messages until the
    // application is told to end.
    void run();
    // Handles the messages now waiting, then returns.
    void processMessages();
    // Asks the message loop to end.
    void terminate();
    bool terminated() const { return terminated_; }
    Control* mainForm() const { return mainForm_; }
    void formDestroyed(Control& form) {
        if (mainForm_ == &form) mainForm_ = nullptr;
    }

    // A run with nobody at the screen (started by a scheduler or a logon script) must not wait forever on
    // a box: while `unattended` answers true and the main form is not shown, an error, warning or
    // information box closes by itself after boxTimeout, as if OK had been pressed, and says so. The
    // window that decides the mode answers it; nothing here keeps a copy.
    std::function<bool()> unattended;
    std::chrono::milliseconds boxTimeout{60'000};
    // The time after which a box opened now closes by itself; zero when it waits for the user.
    std::chrono::milliseconds boxAutoClose() const;

    // The error box: stop icon, the title as caption, the message with "." appended.
    void showException(const std::exception& error);
    void showErrorMessage(const std::string& message);
    // Runs an event handler; an exception ends it and is shown in the error box.
    void guard(const std::function<void()>& handler);

    // Hands a command to the help system with the help file: HELP_CONTEXT with a topic number,
    // HELP_FINDER (or HELP_CONTENTS) for the contents. Tests replace the help system by helpHandler.
    void HelpCommand(UINT command, ULONG_PTR data);
    std::function<void(UINT command, ULONG_PTR data)> helpHandler;

    HintManager& hints() { return *hints_; }
    // The window a modal box opened now belongs to: the active window of this thread, else the main form.
    HWND ownerWindow() const;

    // One message: the keys of the top-level window it is for first (Control::preTranslateMessage), then
    // translation and dispatch. False after WM_QUIT.
    bool handleMessage(const MSG& message);

private:
    HINSTANCE instance_;
    IconHandle icon_;
    IconHandle smallIcon_;
    Control* mainForm_ = nullptr;
    bool terminated_ = false;
    std::unique_ptr<HintManager> hints_;
};

} // namespace tolmarin::toolkit
