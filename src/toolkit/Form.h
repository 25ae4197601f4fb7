#pragma once
// A fixed-size top-level window that behaves like a dialog: Tab order, accelerators on the visible
// controls, Enter for the default button, Esc for the cancel button, F1 for the help topic of the page
// that holds the focus.
#include "toolkit/Control.h"

#include <vector>

namespace tolmarin::toolkit {

class Application;

struct FontArgs {
    std::string face;
    int height96 = 12; // character height in 96-DPI pixels
    BYTE charset = DEFAULT_CHARSET;
};

struct FormArgs {
    std::string caption;
    std::string className = "TolmarinForm"; // lets other programs find the window
    int clientWidth96 = 0;
    int clientHeight96 = 0;
    FontArgs font;
};

// What the close handler asks for: None refuses the close; Close lets it go on, which the form's close
// handling turns into the end of the application for the main form and into hiding for any other. The
// window itself ends with its form object, as every control's does.
enum class CloseAction { None, Close };
using CloseEvent = std::function<void(Control& sender, CloseAction& action)>;

class Form : public Container {
public:
    Form(Application& application, const FormArgs& args);
    ~Form() override;

    Form& form() override { return *this; }
    Application& app() { return application_; }
    const Application& app() const { return application_; }
    int dpi() const override { return dpi_; }
    HFONT font() const override { return font_.get(); }
    HFONT boldFont() const { return boldFont_.get(); }

    CloseEvent onClose;
    // Runs once, as the window is first shown, before it is drawn.
    std::function<void()> onFirstShow;
    // Raised once when the window has shown and painted itself for the first time: work that the window
    // need not wait for starts there.
    std::function<void()> onFirstPaint;
    // Raised once the window has been laid out again at another density (WM_DPICHANGED), for what
    // depends on it beyond the controls' places and fonts (the previews).
    std::function<void()> onDensityChanged;
    // Lays the whole window out again at the density: fonts, every control from its 96-DPI bounds, and
    // the window at the outer rectangle given (the one the system suggests for that density).
    void changeDensity(int dpi, const RECT& outer);

    // Runs the close handler; then ends the application (main form) or hides the window.
    void close();
    // The first show places the window where the user can reach it, runs onFirstShow and every
    // control's laidOut hook.
    void setVisible(bool visible) override;
    bool visible() const;
    // True once the window has been shown.
    bool shownOnce() const { return shownOnce_; }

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
    void restoreFocusTo(HWND control) override { savedFocus_ = control; }
    // Keys handled as a dialog does; true when the message was used up.
    bool preTranslateMessage(const MSG& message) override;
    // The default button's look follows the focus: a focused button is the one Enter presses.
    void updateDefaultButton() override;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void dispatch(const std::function<void()>& handler) override;

private:
    Application& application_;
    int dpi_;
    FontArgs fontArgs_;
    FontHandle font_;
    FontHandle boldFont_;
    HWND savedFocus_ = nullptr;
    HWND lastFocus_ = nullptr;
    bool shownOnce_ = false;
    bool firstPaintAsked_ = false;
    static constexpr UINT_PTR kFirstPaintTimer = 0x7E01;
    RECT restored_{}; // the outer rectangle when last not minimised
    // The form's first push button whose role says so (isDefault or isCancel), or null.
    Control* buttonWith(bool ButtonRole::*role);
    bool pressButton(Control* button);
    RECT restoredRect() const;
};

} // namespace tolmarin::toolkit
