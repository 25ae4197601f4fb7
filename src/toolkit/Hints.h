#pragma once
// Hints: when the cursor rests on a control that shows hints, the application's hint handler is asked
// for the text; a non-empty text is shown near the cursor until the cursor leaves the handler's
// CursorRect, the control, or a key or button is pressed.
#include "toolkit/Application.h"
#include "toolkit/Handle.h"

#include <string>

namespace tolmarin::toolkit {

class Control;

class HintManager {
public:
    explicit HintManager(Application& application);
    ~HintManager();
    HintManager(const HintManager&) = delete;
    HintManager& operator=(const HintManager&) = delete;

    // The control asks for hints from now on (until it is destroyed).
    void attach(Control& control);
    // Hides a shown hint and forgets a pending one.
    void cancel();

    // What is shown: the tooltip window, its text and whether it is up.
    HWND window() const { return tooltip_.get(); }
    bool shown() const { return shown_; }
    const std::string& text() const { return text_; }
    Control* control() const { return control_; }

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
    static void CALLBACK timerProc(HWND, UINT, UINT_PTR id, DWORD);
    void mouseMoved(Control& control, POINT point);
    void mouseLeft(Control& control);
    void timerFired();
    void show(Control& control, POINT point);
    void hide();
    void ensureTooltip();

    Application& application_;
    WindowHandle tooltip_;
    UINT_PTR timer_ = 0;
    Control* pending_ = nullptr; // the control the cursor rests on
    POINT pendingPoint_{};
    Control* control_ = nullptr; // the control whose hint is shown
    RECT cursorRect_{};
    std::string text_;
    std::wstring wideText_;
    bool shown_ = false;
};

} // namespace tolmarin::toolkit
