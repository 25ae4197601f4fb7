#pragma once
// The base of every window of the toolkit. A control owns its window and destroys it when it goes; one
// list maps each window to its control, so notifications that the system sends to a parent (WM_COMMAND,
// WM_NOTIFY, colours, cursor) are handed back to the control that caused them, which fires its own event.
#include "toolkit/Dpi.h"
#include "toolkit/Handle.h"

#include <functional>
#include <string>
#include <vector>

namespace tolmarin::toolkit {

class Application;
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
    virtual Form& form();
    Application& application();

    // Place in the parent's tab order; -1 for controls that take no focus (labels, images, pages).
    int tabOrder() const { return tabOrder_; }
    bool tabStop() const { return tabOrder_ >= 0; }
    Bounds96 bounds96() const { return bounds96_; }
    // Help topic of the control; 0 leaves it to the parent.
    int helpContext() const { return helpContext_; }
    int dpi();

    std::string caption() const; // the window's text
    void setCaption(const std::string& text);

    // Visible itself and in every parent below the form (the form may still be hidden).
    bool showing() const;
    bool canFocus() const;
    virtual void setFocus();
    bool containsFocus() const;
    int clientWidth() const;
    int clientHeight() const;

    // The control's accelerator, upper-cased; 0 for none. Buttons, check boxes and labels take the
    // character after "&" in their caption.
    virtual wchar_t accelerator() const { return 0; }
    static wchar_t acceleratorOf(const std::string& caption);
    // The action of the control's accelerator; true when the control took it.
    virtual bool acceleratorPressed() { return false; }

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
    // Runs an event handler at the boundary to the system: an exception is shown in the error box.
    void dispatch(const std::function<void()>& handler);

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
