#pragma once
// The base of every window of the toolkit. A control owns its window and destroys it when it goes; one
// list maps each window to its control, so notifications that the system sends to a parent (WM_COMMAND,
// WM_NOTIFY, colours, cursor) are handed back to the control that caused them, which fires its own event.
// The base knows no kind of control: what a form or the application needs of a particular kind (a
// button's part in Enter and Esc, a label's place, the page control's keys, a list's hints) it asks
// through the hooks below, which that kind overrides; and what a control needs of its form (density,
// font, the error boundary) it asks of its parent, up to the form, which answers.
#include "toolkit/Dpi.h"
#include "toolkit/Handle.h"

#include <functional>
#include <string>
#include <vector>

namespace tolmarin::toolkit {

class Form;

class Control;
using NotifyEvent = std::function<void(Control& sender)>;

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    HWND handle() const { return window_.get(); }
    Control* parent() const { return parent_; }
    const std::vector<Control*>& children() const { return children_; }
    // The form the control lies in.
    virtual Form& form();

    // Place in the parent's tab order; -1 for controls that take no focus (labels, images, pages).
    int tabOrder() const { return tabOrder_; }
    bool tabStop() const { return tabOrder_ >= 0; }
    Bounds96 bounds96() const { return bounds96_; }
    // Help topic of the control; 0 leaves it to the parent.
    int helpContext() const { return helpContext_; }

    // What the control takes from the window it lies in, asked of its parent up to the form: the
    // screen's density and the window's font.
    virtual int dpi() const;
    virtual HFONT font() const;
    int scale(int value96) const { return scale96(value96, dpi()); }

    std::string caption() const; // the window's text
    void setCaption(const std::string& text);

    // Shows or hides the window (a form shows itself as a dialog does the first time).
    virtual void setVisible(bool visible);
    // Visible itself and in every parent below the form (the form may still be hidden).
    bool showing() const;
    bool canFocus() const;
    virtual void setFocus();
    // The control whose window gets the focus when the form is next activated (the form keeps it).
    virtual void restoreFocusTo(HWND control);
    bool containsFocus() const;
    int clientWidth() const;
    int clientHeight() const;

    // The control's accelerator, upper-cased; 0 for none. Buttons, check boxes and labels take the
    // character after "&" in their caption.
    virtual wchar_t accelerator() const { return 0; }
    static wchar_t acceleratorOf(const std::string& caption);
    // A character as accelerators compare it: upper-cased.
    static wchar_t acceleratorKey(wchar_t ch);
    // The control's own action, as its accelerator asks for it, or Enter for the default button and Esc
    // for the cancel button: a button clicks, a check box toggles, a label moves the focus to its
    // target. True when the control took it.
    virtual bool press() { return false; }

    // The part a push button plays in Enter and Esc: Enter presses the focused button, else the
    // default one, which shows as such; Esc presses the cancel button.
    struct ButtonRole {
        bool push = false;
        bool isDefault = false;
        bool isCancel = false;
    };
    virtual ButtonRole buttonRole() const { return {}; }
    virtual void setDefaultLook(bool isDefault) {}

    // A key that the form handles as a dialog does, offered to controls first: Ctrl+Tab goes to the
    // focused control and its parents, then to every control of the form in turn. True when taken.
    struct DialogKey {
        WPARAM key = 0;
        bool control = false;
        bool shift = false;
    };
    virtual bool dialogKey(const DialogKey& key) { return false; }

    // Runs for every control once its form is laid out, with every sibling in place: as the form is first
    // shown, before it is drawn, and again when a shown form has been laid out at another density.
    virtual void laidOut() {}

    // Whether the application's hint handler is asked while the cursor rests on the control.
    virtual bool showsHints() const { return false; }

    // A top-level window's part in the application's message loop: a message for one of its windows,
    // before it is dispatched (true when used up), and the focus that may have moved after it.
    virtual bool preTranslateMessage(const MSG& message) { return false; }
    virtual void updateDefaultButton() {}

    // Lays the control out again at the form's density now: its place from its 96-DPI bounds and the form's
    // font, then its children's. Controls that size themselves to their font do so again.
    virtual void relayout();

    // Notifications reflected from the parent window.
    virtual void reflectCommand(WORD code) {}
    virtual LRESULT reflectNotify(NMHDR& header) { return 0; }
    virtual HBRUSH reflectColour(HDC dc);
    virtual bool reflectSetCursor() { return false; }

    // The toolkit's control of a window; null for any other window.
    static Control* fromHandle(HWND window);
    // The control of the window or of its nearest ancestor that has one.
    static Control* owning(HWND window);

protected:
    Control(Control* parent, int tabOrder, Bounds96 bounds);
    // Creates the window in the parent at the scaled bounds and gives it the form's font.
    void createWindow(const wchar_t* className, DWORD style, DWORD exStyle, const std::string& text);
    // Takes a window as this control's (a container's from its WM_NCCREATE, a form's has no parent).
    void adoptWindow(HWND window);
    // Destroys the window now, its children's with it; the control stays, windowless.
    void destroyWindow();
    // The system has destroyed the window (or is destroying it with its parent): let go of it.
    void windowGone();
    // Runs an event handler at the boundary to the system: an exception is shown in the error box (the
    // form runs it at the application's boundary).
    virtual void dispatch(const std::function<void()>& handler);

    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    int tabOrder_ = -1;
    int helpContext_ = 0;
    Bounds96 bounds96_;

private:
    WindowHandle window_;
};

// Registers a window class of ours (once per process) whose windows are Containers.
void registerWindowClass(const wchar_t* name, UINT style = 0, HICON icon = nullptr,
                         HICON smallIcon = nullptr);

// A control with a window class of ours: the form, the pages, the image. Notifications of its child
// windows are reflected to the children's controls.
class Container : public Control {
public:
    ~Container() override;
    virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    using Control::Control;
};

} // namespace tolmarin::toolkit
