#pragma once
// Hints: when the cursor rests on a control that shows hints, the application's hint handler is asked
// for the text; a non-empty text is shown near the cursor until the cursor leaves the handler's
// CursorRect, the control, or a key or button is pressed.
#include "toolkit/Application.h"
#include "toolkit/Handle.h"

#include <string>
#include <vector>

namespace tolmarin::toolkit {

class Control;

class HintManager {
public:
    explicit HintManager(Application& application);
    ~HintManager();
    HintManager(const HintManager&) = delete;
    HintManager& operator=(const HintManager&) = delete;

    // The control asks for hints from now on, until it is detached (its destructor does that).
    void attach(Control& control);
    void detach(Control& control);
    // Looks at a message the application's loop is about to dispatch: mouse moves over and leaving an
    // attached control. Watching the loop costs nothing per message sent to the control; a subclass of it
    // would cost several window-property look-ups on each (under Wine each one a server call), and a list
    // filled with thousands of entries is sent a message for every one.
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
    Control* attached(HWND window) const;
    void mouseMoved(Control& control, POINT point);
    void mouseLeft(Control& control);
    void timerFired();
    void show(Control& control, POINT point);
    void hide();
    void ensureTooltip();

    Application& application_;
    WindowHandle tooltip_;
    std::vector<Control*> attached_;
    Control* pending_ = nullptr; // the control the cursor rests on
    POINT pendingPoint_{};
    Control* control_ = nullptr; // the control whose hint is shown
    RECT cursorRect_{};
    std::string text_;
    std::wstring wideText_;
    bool shown_ = false;
};

} // namespace tolmarin::toolkit
