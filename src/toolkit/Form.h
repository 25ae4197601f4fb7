#pragma once
// A fixed-size top-level window that behaves like a dialog: Tab order, accelerators on the visible
// controls, Enter for the default button, Esc for the cancel button, F1 for the help topic of the page
// that holds the focus.
#include "toolkit/Control.h"

#include <vector>

namespace tolmarin::toolkit {

class Button;

struct FontArgs {
    std::string face;  // ANSI
    int height96 = 12; // character height in 96-DPI pixels
    BYTE charset = DEFAULT_CHARSET;
};

struct FormArgs {
    std::string caption;                    // ANSI
    std::string className = "TolmarinForm"; // lets other programs find the window
    int clientWidth96 = 0;
    int clientHeight96 = 0;
    FontArgs font;
};

// What the close handler asks for: nothing (the close is refused), hidden, or released. Closing the
// main form ends the application either way; the window itself ends with its form object.
enum class CloseAction { None, Hide, Free };
using CloseEvent = std::function<void(Control& sender, CloseAction& action)>;

class Form : public Container {
public:
    Form(Application& application, const FormArgs& args);
    ~Form() override;

    Form& form() override { return *this; }
    Application& app() { return application_; }
    const Application& app() const { return application_; }
    int dpi() const { return dpi_; }
    int scale(int value96) const { return scale96(value96, dpi_); }
    HFONT font() const { return font_.get(); }
    HFONT boldFont() const { return boldFont_.get(); }

    CloseEvent onClose;
    // Runs once, as the window is first shown, before it is drawn.
    std::function<void()> onFirstShow;
    // Raised once when the window has shown and painted itself for the first time: work that the window
    // need not wait for starts there.
    std::function<void()> onFirstPaint;
    // Runs the close handler; then ends the application (main form) or hides the window.
    void close();
    void setVisible(bool visible);
    bool visible() const;
    // True once the window has been shown.
    bool shownOnce() const { return shownOnce_; }

    // Buttons that Enter and Esc press; a button sets itself here when created so.
    Button* defaultButton = nullptr;
    Button* cancelButton = nullptr;

    // The outer top-left corner where the window is shown when not minimised: a minimised window
    // reports, and is moved to, the place it comes back to.
    int left() const;
    int top() const;
    void setLeft(int left);
    void setTop(int top);
    void moveTo(int left, int top);

    // The controls that Tab visits, in order: each container's children by tab order, depth first,
    // only those that can take the focus now.
    std::vector<Control*> tabSequence();
    void selectNext(Control* from, bool forward);
    // The first control that can take the focus.
    void selectFirst();
    // The control whose accelerator is ch among the visible controls; null when none.
    Control* findAccelerator(wchar_t ch);
    // Help context of the focused control: its own or its nearest parent's; 0 for none.
    int focusHelpContext();

    // The control that gets the focus when the window is next activated.
    void restoreFocusTo(HWND control) { savedFocus_ = control; }
    // Keys handled as a dialog does; true when the message was used up.
    bool preTranslateMessage(const MSG& message);
    // The default button's look follows the focus: a focused button is the one Enter presses.
    void updateDefaultButton();

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Application& application_;
    int dpi_;
    FontHandle font_;
    FontHandle boldFont_;
    HWND savedFocus_ = nullptr;
    HWND lastFocus_ = nullptr;
    Button* shownDefault_ = nullptr;
    bool shownOnce_ = false;
    bool firstPaintAsked_ = false;
    static constexpr UINT_PTR kFirstPaintTimer = 0x7E01;
    RECT restored_{}; // the outer rectangle when last not minimised
    bool pressButton(Button* button);
    RECT restoredRect() const;
    // A window placed where no part of it shows on any monitor's work area (a monitor removed since, a
    // position saved elsewhere) comes wholly onto the nearest work area; one that shows in part moves the
    // least distance that lets the mouse take hold of its title bar (keepCaptionReachable).
    void keepOnWorkArea();
};

} // namespace tolmarin::toolkit
