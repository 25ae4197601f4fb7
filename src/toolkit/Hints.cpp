/*
 * Shows hints through one tracking tooltip. messagePosted picks mouse moves and leaves out of the
 * loop; mouseMoved starts a timer on the control's window; timerFired asks the application's
 * handler for text and shows it below the cursor. The tooltip window is made on first use with a
 * single tool (id 1), whose text and position are updated for each hint. pending_ and control_ are
 * plain pointers to controls, so controlGone must clear them before a control goes.
 */
#include "toolkit/Hints.h"

#include "platform/win32/WideText.h"
#include "toolkit/Application.h"
#include "toolkit/Control.h"

#include <algorithm>
#include <commctrl.h>
#include <windowsx.h>

namespace tolmarin::toolkit {

namespace {

constexpr UINT kShortPause = 50; // ms from one hint to the next

} // namespace

HintManager::HintManager(Application& application) : application_(application) {}

// No pause outlives the manager: its timer would name a manager that is gone.
HintManager::~HintManager() { cancel(); }

void HintManager::controlGone(Control& control) {
    if (pending_ == &control) {
        // The control's window may already be destroyed when it reports its going, so the timer is
        // killed only on a live window.
        if (IsWindow(control.handle())) KillTimer(control.handle(), timerId());
        pending_ = nullptr;
    }
    if (control_ == &control) hide();
}

Control* HintManager::showingHints(HWND window) {
    Control* control = Control::fromHandle(window);
    return control && control->showsHints() ? control : nullptr;
}

void HintManager::messagePosted(const MSG& message) {
    if (message.message != WM_MOUSEMOVE && message.message != WM_MOUSELEAVE) return;
    Control* control = showingHints(message.hwnd);
    if (!control) return;
    if (message.message == WM_MOUSEMOVE)
        mouseMoved(*control, POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)});
    else
        mouseLeft(*control);
}

// The pause is timed on the control's window with a procedure of its own, so that it ends in any message
// loop and never reaches the control's window procedure.
void CALLBACK HintManager::timerProc(HWND window, UINT, UINT_PTR id, DWORD) {
    // A timer whose window no longer leads to a hinting control is stopped here, before the id is
    // ever used as a manager.
    if (!showingHints(window)) {
        KillTimer(window, id);
        return;
    }
    // The id is the manager's address, set by timerId when the timer was started.
    reinterpret_cast<HintManager*>(id)->timerFired();
}

void HintManager::mouseMoved(Control& control, POINT point) {
    // A move inside the shown hint's CursorRect on the same control keeps the hint; any other move
    // hides it and starts a new pause.
    if (shown_ && control_ == &control && PtInRect(&cursorRect_, point)) return;
    const bool wasShown = shown_;
    hide();
    if (pending_ && pending_ != &control) KillTimer(pending_->handle(), timerId());
    pending_ = &control;
    pendingPoint_ = point;
    // Once a hint was up, the next one follows after 50 ms instead of the application's hintPause.
    // SetTimer with the same window and id replaces a running timer.
    SetTimer(control.handle(), timerId(), wasShown ? kShortPause : static_cast<UINT>(application_.hintPause),
             timerProc);
    // TME_LEAVE asks for a WM_MOUSELEAVE, which messagePosted routes to mouseLeft.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, control.handle(), 0};
    TrackMouseEvent(&track);
}

void HintManager::mouseLeft(Control& control) {
    if (pending_ == &control) {
        KillTimer(control.handle(), timerId());
        pending_ = nullptr;
    }
    if (control_ == &control) hide();
}

void HintManager::timerFired() {
    Control* control = pending_;
    pending_ = nullptr;
    if (!control) return;
    // Window timers repeat, so without this kill the same hint would be asked for again at every
    // tick.
    KillTimer(control->handle(), timerId());
    show(*control, pendingPoint_);
}

void HintManager::cancel() {
    if (pending_) KillTimer(pending_->handle(), timerId());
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
    // A refusal or an empty text also hides whatever hint was up before.
    if (!canShow || info.HintStr.empty()) {
        hide();
        return;
    }
    control_ = &control;
    cursorRect_ = info.CursorRect;
    text_ = info.HintStr;
    // The wide copy stays in a member, and the tool's lpszText points into it.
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
    // With a 32-pixel cursor height, the hint sits 24 pixels below the cursor's point.
    at.y += GetSystemMetrics(SM_CYCURSOR) * 3 / 4;
    SendMessageW(tooltip_.get(), TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    // A TTF_TRACK tool appears only at the position given by TTM_TRACKPOSITION, and only while
    // tracking is active.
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
    // The state is reset even when nothing was shown, so hide can be called at any time.
    shown_ = false;
    control_ = nullptr;
    text_.clear();
}

void HintManager::ensureTooltip() {
    if (tooltip_) return;
    // TTS_NOPREFIX keeps ampersands in the text as typed; TTS_ALWAYSTIP lets the tip show even
    // when the application is not active.
    tooltip_.reset(CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, application_.instance(), nullptr));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_ABSOLUTE places the tip exactly at the tracked point. The text starts empty and is
    // replaced on each show.
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.uId = 1;
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace tolmarin::toolkit
