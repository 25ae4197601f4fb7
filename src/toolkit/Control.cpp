#include "toolkit/Control.h"

#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"

#include <algorithm>
#include <unordered_map>

namespace tolmarin::toolkit {

namespace {

// Every window of the toolkit, with its control. The one way from a window to its control: windows of
// other code (a dialog of the system, another program) are simply not in it. Used on the GUI thread only.
std::unordered_map<HWND, Control*>& controlsByWindow() {
    static std::unordered_map<HWND, Control*> controls;
    return controls;
}

} // namespace

Control::Control(Control* parent, int tabOrder, Bounds96 bounds)
    : parent_(parent), tabOrder_(tabOrder), bounds96_(bounds) {
    if (parent_) parent_->children_.push_back(this);
}

// The one way a window ends: its control's destructor destroys it (controls are members declared after
// their parents, so children go first). A window the system destroyed before (with its parent, or by
// someone else's DestroyWindow) was let go of when it went, and is not destroyed twice.
Control::~Control() {
    if (parent_) std::erase(parent_->children_, this);
    for (Control* child : children_)
        child->parent_ = nullptr;
    destroyWindow();
}

void Control::destroyWindow() {
    if (!window_) return;
    // Its child windows go with it: their controls let go of them first.
    for (Control* child : children_)
        child->windowGone();
    controlsByWindow().erase(window_.get());
    window_.reset();
}

void Control::windowGone() {
    for (Control* child : children_)
        child->windowGone();
    if (!window_) return;
    controlsByWindow().erase(window_.get());
    window_.release();
}

Form& Control::form() { return parent_->form(); }

int Control::dpi() const { return parent_->dpi(); }

HFONT Control::font() const { return parent_->font(); }

void Control::restoreFocusTo(HWND control) { parent_->restoreFocusTo(control); }

void Control::dispatch(const std::function<void()>& handler) { parent_->dispatch(handler); }

Control* Control::fromHandle(HWND window) {
    if (!window) return nullptr;
    const auto& controls = controlsByWindow();
    const auto found = controls.find(window);
    return found == controls.end() ? nullptr : found->second;
}

Control* Control::owning(HWND window) {
    for (; window; window = GetParent(window))
        if (Control* control = fromHandle(window)) return control;
    return nullptr;
}

void Control::createWindow(const wchar_t* className, DWORD style, DWORD exStyle, const std::string& text) {
    const RECT r = scale96(bounds96_, dpi());
    static int nextId = 1000;
    HWND window = CreateWindowExW(
        exStyle, className, wide(text).c_str(), style | WS_CHILD | WS_CLIPSIBLINGS, r.left, r.top,
        r.right - r.left, r.bottom - r.top, parent_->handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent_->handle(), GWLP_HINSTANCE)), this);
    if (!window) win32::throwLastError("CreateWindowEx");
    adoptWindow(window);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
}

void Control::relayout() {
    if (parent_ && handle()) {
        const RECT r = scale96(bounds96_, dpi());
        SetWindowPos(handle(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
    }
    for (Control* child : children_)
        child->relayout();
}

void Control::adoptWindow(HWND window) {
    if (window_.get() != window) {
        destroyWindow();
        window_.reset(window);
    }
    controlsByWindow()[window] = this;
}

std::string Control::caption() const {
    const HWND window = handle();
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return narrow(text);
}

void Control::setCaption(const std::string& text) { SetWindowTextW(handle(), wide(text).c_str()); }

void Control::setVisible(bool visible) { ShowWindow(handle(), visible ? SW_SHOW : SW_HIDE); }

bool Control::showing() const {
    for (const Control* c = this; c && c->parent_; c = c->parent_)
        if (!(GetWindowLongW(c->handle(), GWL_STYLE) & WS_VISIBLE)) return false;
    return true;
}

bool Control::canFocus() const { return handle() && showing() && IsWindowEnabled(handle()); }

void Control::setFocus() {
    // Also where the window puts the focus back when it is next activated: the focus may be set while it
    // is not active yet (a message box just closed, the system's activation of the window still to come).
    restoreFocusTo(handle());
    SetFocus(handle());
}

bool Control::containsFocus() const {
    const HWND focus = GetFocus();
    return focus && (focus == handle() || IsChild(handle(), focus));
}

int Control::clientWidth() const {
    RECT r{};
    GetClientRect(handle(), &r);
    return r.right - r.left;
}

int Control::clientHeight() const {
    RECT r{};
    GetClientRect(handle(), &r);
    return r.bottom - r.top;
}

wchar_t Control::acceleratorOf(const std::string& caption) {
    const std::wstring text = wide(caption);
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] == L'&') {
            ++i; // "&&" is a literal ampersand
            continue;
        }
        return acceleratorKey(text[i + 1]);
    }
    return 0;
}

wchar_t Control::acceleratorKey(wchar_t ch) {
    // CharUpperW takes a single character in the low word of its pointer argument.
    return static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(
        CharUpperW(reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(ch)))));
}

HBRUSH Control::reflectColour(HDC dc) { return nullptr; }

void registerWindowClass(const wchar_t* name, UINT style, HICON icon, HICON smallIcon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = Container::staticWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

LRESULT CALLBACK Container::staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        if (auto* created = static_cast<Container*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams))
            created->adoptWindow(window);
    auto* self = static_cast<Container*>(fromHandle(window));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = self->windowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) self->windowGone(); // destroyed by the system, not by its control
    return result;
}

Container::~Container() {
    // From here on the window's messages find no control: the parts of this object are going. The
    // window itself goes with the control's destructor.
    if (handle()) controlsByWindow().erase(handle());
}

LRESULT Container::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = handle();
    switch (message) {
    case WM_COMMAND:
        if (lParam)
            if (Control* child = fromHandle(reinterpret_cast<HWND>(lParam))) {
                child->reflectCommand(HIWORD(wParam));
                return 0;
            }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (Control* child = fromHandle(header->hwndFrom)) return child->reflectNotify(*header);
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        if (Control* child = fromHandle(reinterpret_cast<HWND>(lParam)))
            if (HBRUSH brush = child->reflectColour(reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_SETCURSOR:
        if (Control* child = fromHandle(reinterpret_cast<HWND>(wParam)))
            if (LOWORD(lParam) == HTCLIENT && child->reflectSetCursor()) return TRUE;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace tolmarin::toolkit
