#pragma once
// Hints: when the cursor rests on a control that shows hints, the application's hint handler is asked
// for the text; a non-empty text is shown near the cursor until the cursor leaves the handler's
// CursorRect, the control, or a key or button is pressed.
#include "toolkit/Handle.h"

#include <string>

namespace tolmarin::toolkit {

class Application;
class Control;

class HintManager {
public:
    explicit HintManager(Application& application);
    ~HintManager();
    HintManager(const HintManager&) = delete;
    HintManager& operator=(const HintManager&) = delete;

    // A control that shows hints (Control::showsHints) is going: its pending or shown hint goes with it.
    void controlGone(Control& control);
    // Looks at a message the application's loop is about to dispatch: mouse moves over and leaving a
    // control that shows hints, found by the one way from a window to its control. Watching the loop
    // costs nothing per message sent to the control; a subclass of it would cost several window-property
    // look-ups on each (under Wine each one a server call), and a list filled with thousands of entries is
    // sent a message for every one.
    void messagePosted(const MSG& message);
    // Hides a shown hint and forgets a pending one.
    void cancel();

    // What is shown: the tooltip window, its text and whether it is up.
    HWND window() const { return tooltip_.get(); }
    bool shown() const { return shown_; }
    const std::string& text() const { return text_; }
    Control* control() const { return control_; }

private:
    static void CALLBACK timerProc(HWND window, UINT, UINT_PTR id, DWORD);
    // The pause is timed on the control's window under an id that is the manager's address.
    UINT_PTR timerId() const { return reinterpret_cast<UINT_PTR>(this); }
    static Control* showingHints(HWND window);
    void mouseMoved(Control& control, POINT point);
    void mouseLeft(Control& control);
    void timerFired();
    void show(Control& control, POINT point);
    void hide();
    void ensureTooltip();

    Application& application_;
    WindowHandle tooltip_;
    Control* pending_ = nullptr; // the control the cursor rests on
    POINT pendingPoint_{};
    Control* control_ = nullptr; // the control whose hint is shown
    RECT cursorRect_{};
    std::string text_;
    std::wstring wideText_;
    bool shown_ = false;
};

} // namespace tolmarin::toolkit
