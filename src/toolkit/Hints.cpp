#include "toolkit/Hints.h"

#include "platform/win32/WideText.h"
#include "toolkit/Control.h"
#include "toolkit/Form.h"

#include <commctrl.h>
#include <windowsx.h>

namespace tolmarin::toolkit {

namespace {

constexpr UINT_PTR kSubclassId = 0x48494e54; // "HINT"
constexpr UINT_PTR kTimerId = 0x48494e54;
constexpr UINT kShortPause = 50; // from one hint to the next

} // namespace

HintManager::HintManager(Application& application) : application_(application) {}

HintManager::~HintManager() = default;

void HintManager::attach(Control& control) {
    SetWindowSubclass(control.handle(), subclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK HintManager::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR data) {
    auto* self = reinterpret_cast<HintManager*>(data);
    Control* control = Control::fromHandle(window);
    switch (message) {
    case WM_MOUSEMOVE:
        if (control) self->mouseMoved(*control, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_MOUSELEAVE:
        if (control) self->mouseLeft(*control);
        break;
    case WM_TIMER:
        if (wParam == kTimerId) {
            self->timerFired();
            return 0;
        }
        break;
    case WM_NCDESTROY:
        KillTimer(window, kTimerId);
        if (self->pending_ && self->pending_->handle() == window) self->pending_ = nullptr;
        if (self->control_ && self->control_->handle() == window) self->hide();
        RemoveWindowSubclass(window, subclassProc, kSubclassId);
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void HintManager::mouseMoved(Control& control, POINT point) {
    if (shown_ && control_ == &control && PtInRect(&cursorRect_, point)) return;
    const bool wasShown = shown_;
    hide();
    if (pending_ && pending_ != &control) KillTimer(pending_->handle(), kTimerId);
    pending_ = &control;
    pendingPoint_ = point;
    SetTimer(control.handle(), kTimerId, wasShown ? kShortPause : static_cast<UINT>(application_.hintPause),
             nullptr);
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, control.handle(), 0};
    TrackMouseEvent(&track);
}

void HintManager::mouseLeft(Control& control) {
    if (pending_ == &control) {
        KillTimer(control.handle(), kTimerId);
        pending_ = nullptr;
    }
    if (control_ == &control) hide();
}

void HintManager::timerFired() {
    Control* control = pending_;
    pending_ = nullptr;
    if (!control) return;
    KillTimer(control->handle(), kTimerId);
    show(*control, pendingPoint_);
}

void HintManager::cancel() {
    if (pending_) KillTimer(pending_->handle(), kTimerId);
    pending_ = nullptr;
    hide();
}

void HintManager::show(Control& control, POINT point) {
    HintInfo info;
    info.HintControl = &control;
    info.CursorPos = point;
    GetClientRect(control.handle(), &info.CursorRect);
    bool canShow = true;
    application_.guard([&] {
        if (application_.onShowHint) application_.onShowHint(info.HintStr, canShow, info);
    });
    if (!canShow || info.HintStr.empty()) {
        hide();
        return;
    }
    control_ = &control;
    cursorRect_ = info.CursorRect;
    text_ = info.HintStr;
    wideText_ = wide(text_);

    ensureTooltip();
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uId = 1;
    tool.lpszText = wideText_.data();
    SendMessageW(tooltip_.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // Below the cursor, as far down as a cursor reaches.
    POINT at = point;
    ClientToScreen(control.handle(), &at);
    at.y += GetSystemMetrics(SM_CYCURSOR) * 3 / 4;
    SendMessageW(tooltip_.get(), TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(tooltip_.get(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    shown_ = true;
}

void HintManager::hide() {
    if (shown_ && tooltip_) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uId = 1;
        SendMessageW(tooltip_.get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    }
    shown_ = false;
    control_ = nullptr;
    text_.clear();
}

void HintManager::ensureTooltip() {
    if (tooltip_) return;
    tooltip_.reset(CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, application_.instance(), nullptr));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.uId = 1;
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace tolmarin::toolkit
