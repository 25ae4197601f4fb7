/*
 * A top-level window that lays out its controls at the screen's density and gives them a dialog's
 * keyboard handling. Construction makes the fonts and creates the window with its client area
 * scaled from 96-DPI extents. preTranslateMessage turns Tab, arrows, Enter, Escape, F1 and typed
 * letters into focus moves, button presses, help or accelerators, unless the focused control
 * claims the key. The first setVisible runs the layout hooks and a later timer reports the first
 * paint, and changeDensity rebuilds fonts and layout when the density changes. restored_ records
 * the last normal rectangle so position reads and moves work while the form is minimised, and
 * every handler runs through the application's guard.
 */
#include "toolkit/Form.h"

#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"
#include "toolkit/Application.h"
#include "toolkit/WorkArea.h"

#include <algorithm>
#include <cwchar>

namespace tolmarin::toolkit {

namespace {

// A captioned window with system menu and minimise box but no sizing border or maximise box;
// WS_CLIPCHILDREN keeps the form's own painting off its controls.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// WS_EX_CONTROLPARENT lets the system's dialog navigation step into child windows.
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// A negative height asks for the character height in pixels, not the cell height: at 120 DPI a
// height96 of 12 gives -15.
FontHandle createFont(const FontArgs& args, int dpi, LONG weight) {
    LOGFONTW font{};
    font.lfHeight = -scale96(args.height96, dpi);
    font.lfWeight = weight;
    font.lfCharSet = args.charset;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH;
    const std::wstring face = wide(args.face);
    // At most LF_FACESIZE - 1 characters are copied into the zeroed array, so the name stays
    // terminated; a longer face name is cut.
    std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return FontHandle(CreateFontIndirectW(&font));
}

// Children are sorted by tab order, stably, so equal orders keep creation order; a stop comes
// before its own children, and the children of a hidden container are skipped.
void collectTabStops(const Control& container, std::vector<Control*>& out) {
    std::vector<Control*> children = container.children();
    std::stable_sort(children.begin(), children.end(),
                     [](const Control* a, const Control* b) { return a->tabOrder() < b->tabOrder(); });
    for (Control* child : children) {
        if (child->tabStop() && child->canFocus()) out.push_back(child);
        if (!child->children().empty() && child->showing()) collectTabStops(*child, out);
    }
}

// Depth first in creation order; a hidden or disabled control and everything below it are skipped,
// and when two controls share a key the first one found wins.
Control* findAcceleratorIn(const Control& container, wchar_t ch) {
    for (Control* child : container.children()) {
        if (!child->showing() || !IsWindowEnabled(child->handle())) continue;
        if (child->accelerator() == ch) return child;
        if (Control* found = findAcceleratorIn(*child, ch)) return found;
    }
    return nullptr;
}

// Every control below the container, depth first in the order they were made; the first for which the
// action returns true, or null.
Control* findBelow(const Control& container, const std::function<bool(Control&)>& action) {
    for (Control* child : container.children()) {
        if (action(*child)) return child;
        if (Control* found = findBelow(*child, action)) return found;
    }
    return nullptr;
}

// Visits every control below the container, since the action never ends the search.
void forEachBelow(const Control& container, const std::function<void(Control&)>& action) {
    findBelow(container, [&](Control& control) {
        action(control);
        return false;
    });
}

// The width of title bar, beside its icon and buttons, that must show for the mouse to take hold of it.
constexpr int kCaptionGrip96 = 64;

} // namespace

// The container's bounds are the client size in 96-DPI pixels. The outer size comes from the
// scaled client size through AdjustWindowRectEx with the same styles, so 400x300 at 144 DPI asks
// for a 600x450 client area plus the frame.
Form::Form(Application& application, const FormArgs& args)
    : Container(nullptr, -1, Bounds96{0, 0, args.clientWidth96, args.clientHeight96}),
      application_(application), dpi_(screenDpi()), fontArgs_(args.font) {
    font_ = createFont(args.font, dpi_, FW_NORMAL);
    boldFont_ = createFont(args.font, dpi_, FW_BOLD);
    const std::wstring className = wide(args.className);
    registerWindowClass(className.c_str()); // icons go to each window: they belong to its application
    RECT outer{0, 0, scale(args.clientWidth96), scale(args.clientHeight96)};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
    const HWND window = CreateWindowExW(
        kFormExStyle, className.c_str(), wide(args.caption).c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, application.instance(), this);
    if (!window) win32::throwLastError("CreateWindowEx");
    // restored_ starts as the first window rectangle, so restoredRect has a value even when the
    // form is minimised before any move.
    GetWindowRect(window, &restored_);
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application.icon()));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(application.smallIcon()));
}

// Called with the new density and the system's suggested outer rectangle; each direct child is
// laid out again with the new fonts while redraw is off.
void Form::changeDensity(int dpi, const RECT& outer) {
    dpi_ = dpi;
    // The fonts in use go once every control has taken the new ones.
    const FontHandle oldFont = std::move(font_), oldBold = std::move(boldFont_);
    font_ = createFont(fontArgs_, dpi_, FW_NORMAL);
    boldFont_ = createFont(fontArgs_, dpi_, FW_BOLD);
    // Redraw stays off through relayout and the move, so the whole change shows in the final
    // repaint.
    SendMessageW(handle(), WM_SETREDRAW, FALSE, 0);
    for (Control* child : children_)
        child->relayout();
    // Before the first show nothing has been laid out yet: the first show runs the hooks, as at any start.
    if (shownOnce_) forEachBelow(*this, [](Control& control) { control.laidOut(); });
    SetWindowPos(handle(), nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(handle(), WM_SETREDRAW, TRUE, 0);
    // onDensityChanged runs once the new size is in place, before the full repaint of frame and
    // children.
    if (onDensityChanged) onDensityChanged();
    RedrawWindow(handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The callbacks are cleared first, so a message that still reaches the window during teardown
// finds no handler to run.
Form::~Form() {
    onClose = nullptr;
    onFirstShow = nullptr;
    onFirstPaint = nullptr;
    onDensityChanged = nullptr;
    application_.formDestroyed(*this);
}

// Whether the loop runs yet or not, closing the main form ends the application; any other form is hidden.
// The window itself ends with the form object, as every control's does.
void Form::close() {
    // onClose may set the action to None, which leaves the form as it is.
    CloseAction action = CloseAction::Close;
    if (onClose) onClose(*this, action);
    if (action == CloseAction::None) return;
    if (application_.mainForm() == this)
        application_.terminate();
    else
        setVisible(false);
}

// Hiding only hides. The first show runs onFirstShow, then every control's laidOut hook, then
// makes the title bar reachable, and clears the hidden-accelerator and hidden-focus UI states;
// later shows skip all of this.
void Form::setVisible(bool visible) {
    if (visible == this->visible()) return;
    if (!visible) {
        ShowWindow(handle(), SW_HIDE);
        return;
    }
    if (!shownOnce_) {
        shownOnce_ = true;
        if (onFirstShow) onFirstShow();
        forEachBelow(*this, [](Control& control) { control.laidOut(); });
        RECT now{};
        GetWindowRect(handle(), &now);
        // The window moves only when placeWithinReach gives another place, so a form that is
        // already reachable keeps its position.
        const RECT reachable = placeWithinReach(handle(), Reach::TitleBar, scale(kCaptionGrip96));
        if (reachable.left != now.left || reachable.top != now.top) moveTo(reachable.left, reachable.top);
        // Accelerators stay underlined and the focus stays marked, as in a dialog of old.
        SendMessageW(handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
    }
    // firstPaintAsked_ limits the first-paint timer to the first show.
    const bool first = !firstPaintAsked_;
    firstPaintAsked_ = true;
    ShowWindow(handle(), SW_SHOWNORMAL);
    UpdateWindow(handle());
    // A timer's message comes only once no window of the thread has anything left to paint.
    if (first && onFirstPaint) SetTimer(handle(), kFirstPaintTimer, USER_TIMER_MINIMUM, nullptr);
    // The first tab stop gets the focus only when the form is active and no control inside it has
    // the focus.
    if (!containsFocus() && GetActiveWindow() == handle()) selectFirst();
}

bool Form::visible() const { return IsWindowVisible(handle()) != 0; }

// A minimised window's rectangle is the place of its icon, so the last normal rectangle kept in
// restored_ is returned instead.
RECT Form::restoredRect() const {
    if (IsIconic(handle())) return restored_;
    RECT r{};
    GetWindowRect(handle(), &r);
    return r;
}

int Form::left() const { return restoredRect().left; }

int Form::top() const { return restoredRect().top; }

// A normal window moves at once. A minimised one has its normal position shifted inside its
// placement, along with restored_: for restored_.left 100 and left 250, both move 150 to the
// right.
void Form::moveTo(int left, int top) {
    if (!IsIconic(handle())) {
        SetWindowPos(handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // The placement's normal position is in workspace coordinates, which may lie off the screen's by the
    // taskbar: moved by the difference, it needs no conversion.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(handle(), &placement);
    OffsetRect(&placement.rcNormalPosition, left - restored_.left, top - restored_.top);
    OffsetRect(&restored_, left - restored_.left, top - restored_.top);
    if (!IsWindowVisible(handle())) placement.showCmd = SW_HIDE; // moving shows nothing
    SetWindowPlacement(handle(), &placement);
}

// Keeps the restored top, so a minimised form also moves only sideways.
void Form::setLeft(int left) { moveTo(left, top()); }

void Form::setTop(int top) { moveTo(left(), top); }

// Built afresh on each call, so it follows controls added, hidden or reordered since the last
// call.
std::vector<Control*> Form::tabSequence() {
    std::vector<Control*> sequence;
    collectTabStops(*this, sequence);
    return sequence;
}

// From null or from a control outside the sequence, forward starts at the first stop and backward
// at the last. Otherwise the move wraps: with stops A, B, C, forward from C gives A and backward
// from A gives C.
void Form::selectNext(Control* from, bool forward) {
    const std::vector<Control*> sequence = tabSequence();
    if (sequence.empty()) return;
    const auto at = std::find(sequence.begin(), sequence.end(), from);
    Control* next;
    if (at == sequence.end())
        next = forward ? sequence.front() : sequence.back();
    else if (forward)
        next = at + 1 == sequence.end() ? sequence.front() : *(at + 1);
    else
        next = at == sequence.begin() ? sequence.back() : *(at - 1);
    next->setFocus();
}

void Form::selectFirst() {
    const std::vector<Control*> sequence = tabSequence();
    if (!sequence.empty()) sequence.front()->setFocus();
}

// A zero from acceleratorKey means the character has no accelerator key, and nothing is searched.
Control* Form::findAccelerator(wchar_t ch) {
    const wchar_t key = acceleratorKey(ch);
    return key ? findAcceleratorIn(*this, key) : nullptr;
}

// Walks from the focused control up through its parents; the nearest nonzero context wins, and 0
// comes back when the focus is outside this form or no context is set.
int Form::focusHelpContext() {
    Control* focus = Control::owning(GetFocus());
    if (!focus || &focus->form() != this) return 0;
    for (Control* c = focus; c; c = c->parent())
        if (c->helpContext()) return c->helpContext();
    return 0;
}

// role names one ButtonRole flag, e.g. &ButtonRole::isDefault; the first push button in creation
// order with that flag set is returned.
Control* Form::buttonWith(bool ButtonRole::*role) {
    return findBelow(*this, [role](Control& control) {
        const ButtonRole r = control.buttonRole();
        return r.push && r.*role;
    });
}

// Refuses null or a button that can't take the focus; true tells the key handling that the key was
// used.
bool Form::pressButton(Control* button) {
    if (!button || !button->canFocus()) return false;
    dispatch([button] { button->press(); });
    return true;
}

void Form::dispatch(const std::function<void()>& handler) { application_.guard(handler); }

// Returns true when the message was handled here and must not be passed on. dialogCode asks the
// focused window through WM_GETDLGCODE, and only when a key needs it, which keys it wants for
// itself; any key it claims is left to it.
bool Form::preTranslateMessage(const MSG& message) {
    const HWND focusWindow = GetFocus();
    const auto dialogCode = [&] {
        return focusWindow ? static_cast<UINT>(SendMessageW(focusWindow, WM_GETDLGCODE, message.wParam,
                                                            reinterpret_cast<LPARAM>(&message)))
                           : 0u;
    };
    Control* focus = Control::owning(focusWindow);
    // The focus in another form's control counts as no focus.
    if (focus && &focus->form() != this) focus = nullptr;

    switch (message.message) {
    case WM_KEYDOWN: {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (message.wParam) {
        case VK_TAB: {
            // Ctrl+Tab goes to the focused control and its ancestors first, then to every control
            // below the form; the first that takes it ends the search, and if none does the key
            // passes on.
            if (control) {
                const DialogKey key{.key = VK_TAB, .control = true, .shift = shift};
                for (Control* c = focus; c; c = c->parent())
                    if (c->dialogKey(key)) return true;
                return findBelow(*this, [&](Control& c) { return c.dialogKey(key); }) != nullptr;
            }
            if (dialogCode() & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
            selectNext(focus, !shift);
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            // With no focused control the arrows pass on; otherwise they step the tab sequence,
            // Right and Down forward, Left and Up back.
            if (!focus || (dialogCode() & (DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)))
                return false;
            selectNext(focus, message.wParam == VK_RIGHT || message.wParam == VK_DOWN);
            return true;
        case VK_RETURN: {
            if (dialogCode() & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
            // Enter presses the focused push button, else the default button; false when there is
            // neither or the chosen one can't take the focus.
            Control* button = focus && focus->buttonRole().push && focus->canFocus() ? focus : nullptr;
            return pressButton(button ? button : buttonWith(&ButtonRole::isDefault));
        }
        case VK_ESCAPE:
            if (dialogCode() & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
            return pressButton(buttonWith(&ButtonRole::isCancel));
        case VK_F1: {
            const int context = focusHelpContext();
            if (context)
                dispatch([&] { application_.HelpCommand(HELP_CONTEXT, static_cast<ULONG_PTR>(context)); });
            // F1 is consumed even when no help context is found; the help command runs only for a
            // nonzero context.
            return true;
        }
        }
        return false;
    }
    case WM_CHAR:
        // A letter typed where no text is wanted acts as an accelerator, as in a dialog.
        if (message.wParam < L' ' || (dialogCode() & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)))
            return false;
        // A printable character that no control claims is searched as an accelerator, as
        // Alt+letter is without any check.
        [[fallthrough]];
    case WM_SYSCHAR: {
        Control* target = findAccelerator(static_cast<wchar_t>(message.wParam));
        if (!target) return false;
        dispatch([target] { target->press(); });
        return true;
    }
    }
    return false;
}

// Does nothing until the focus window changes. A focused push button of this form gets the default
// look, else the form's default button does, and every other push button loses it.
void Form::updateDefaultButton() {
    const HWND focusWindow = GetFocus();
    if (focusWindow == lastFocus_) return;
    lastFocus_ = focusWindow;
    Control* focused = Control::fromHandle(focusWindow);
    Control* active = focused && focused->buttonRole().push && &focused->form() == this
                          ? focused
                          : buttonWith(&ButtonRole::isDefault);
    forEachBelow(*this, [active](Control& control) {
        if (control.buttonRole().push) control.setDefaultLook(&control == active);
    });
}

LRESULT Form::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Returns 0 without the default handling, so the window is not destroyed here; close decides.
    case WM_CLOSE: dispatch([this] { close(); }); return 0;
    case WM_DPICHANGED: { // Windows 8.1 and later: the window moved to a monitor of another density
        // The rectangle is copied so the handler holds its own value and not the pointer; the new
        // density is in HIWORD(wParam).
        const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
        dispatch([this, wParam, suggested] { changeDensity(HIWORD(wParam), suggested); });
        return 0;
    }
    case WM_WINDOWPOSCHANGED:
        // Where the window comes back to when restored: the system moves a minimised one elsewhere.
        if (!IsIconic(handle())) GetWindowRect(handle(), &restored_);
        break;
    case WM_ACTIVATE:
        // On deactivation the focused child is remembered. On activation while not minimised
        // (HIWORD is zero), that child gets the focus back if it still exists, is a child, and is
        // visible and enabled; otherwise the first tab stop does, unless something inside already
        // has the focus.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focusWindow = GetFocus();
            if (focusWindow && IsChild(handle(), focusWindow)) savedFocus_ = focusWindow;
        } else if (!HIWORD(wParam)) {
            // Back to the control that had the focus, as a dialog does.
            if (savedFocus_ && IsWindow(savedFocus_) && IsChild(handle(), savedFocus_) &&
                IsWindowVisible(savedFocus_) && IsWindowEnabled(savedFocus_))
                SetFocus(savedFocus_);
            else if (!containsFocus())
                selectFirst();
        }
        return 0;
    case WM_HELP: return TRUE; // F1 is handled with the keys
    case WM_TIMER:
        if (wParam != kFirstPaintTimer) break;
        // Killed at once, so onFirstPaint runs a single time.
        KillTimer(handle(), kFirstPaintTimer);
        if (onFirstPaint) dispatch(onFirstPaint);
        return 0;
    case WM_NCDESTROY:
        // A main form whose window is destroyed ends the application, even when close never ran.
        if (application_.mainForm() == this) application_.terminate();
        break;
    }
    return Container::windowProc(message, wParam, lParam);
}

} // namespace tolmarin::toolkit
