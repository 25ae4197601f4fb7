#include "toolkit/Dialogs.h"

#include "platform/CodePage.h"
#include "platform/PathRules.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/WideText.h"
#include "toolkit/Dpi.h"
#include "toolkit/Handle.h"
#include "toolkit/Image.h"
#include "toolkit/StdControls.h"
#include "toolkit/WorkArea.h"

#include <algorithm>
#include <commctrl.h>
#include <commdlg.h>
#include <cstring>
#include <cwchar>
#include <dlgs.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <utility>
#include <vector>

namespace tolmarin::toolkit {

// Message dialogs

namespace {

// The system labels a message box's buttons in its own language; ours carry the toolkit's labels.
// The hook lives only while one box opens and relabels the first box of this thread.
thread_local HookHandle relabelHook;

// A box that closes by itself, while it is up: its text (less the countdown line), when it goes, the
// thread timer that counts down, and its window once found. A box may open over another (a handler run
// inside the outer box's loop): each counts down on its own. None depends on the hook, which the system
// may refuse.
struct SelfClosingBox {
    std::wstring text;
    std::chrono::steady_clock::time_point closesAt;
    UINT_PTR timer = 0;
    HWND box = nullptr;
};
thread_local std::vector<SelfClosingBox*> selfClosingBoxes;

constexpr int kMessageTextId = 0xFFFF; // the static control of a message box's text

std::wstring countdownLine(std::chrono::milliseconds left) {
    const long long seconds = std::max<long long>(0, (left.count() + 999) / 1000);
    return L"(この画面は " + std::to_wstring(seconds) + L" 秒後に自動的に閉じます)";
}

// A message box of this thread that shows the box's text and is no other box's: the box's window.
BOOL CALLBACK findBoxWindow(HWND window, LPARAM data) {
    auto& wanted = *reinterpret_cast<SelfClosingBox*>(data);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wcscmp(className, L"#32770") != 0 ||
        std::ranges::any_of(selfClosingBoxes, [window](const SelfClosingBox* b) { return b->box == window; }))
        return TRUE;
    const HWND textControl = GetDlgItem(window, kMessageTextId);
    std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(textControl)) + 1, L'\0');
    shown.resize(static_cast<std::size_t>(
        std::max(0, GetWindowTextW(textControl, shown.data(), static_cast<int>(shown.size())))));
    if (!shown.starts_with(wanted.text)) return TRUE;
    wanted.box = window;
    return FALSE;
}

void CALLBACK countDown(HWND, UINT, UINT_PTR timer, DWORD) {
    const auto found = std::ranges::find_if(selfClosingBoxes,
                                            [timer](const SelfClosingBox* b) { return b->timer == timer; });
    if (found == selfClosingBoxes.end()) {
        KillTimer(nullptr, timer);
        return;
    }
    SelfClosingBox& box = **found;
    if (!box.box) EnumThreadWindows(GetCurrentThreadId(), findBoxWindow, reinterpret_cast<LPARAM>(&box));
    if (!box.box) return; // not up yet
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(box.closesAt -
                                                                            std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        KillTimer(nullptr, std::exchange(box.timer, 0));
        PostMessageW(box.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return;
    }
    SetDlgItemTextW(box.box, kMessageTextId, (box.text + countdownLine(left)).c_str());
}

LRESULT CALLBACK relabelButtons(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && relabelHook) {
        const auto box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        if (std::wcscmp(className, L"#32770") == 0) {
            if (HWND ok = GetDlgItem(box, IDOK)) SetWindowTextW(ok, L"OK");
            if (HWND yes = GetDlgItem(box, IDYES)) SetWindowTextW(yes, L"はい(&Y)");
            if (HWND no = GetDlgItem(box, IDNO)) SetWindowTextW(no, L"いいえ(&N)");
            relabelHook.reset();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

decltype(&SetWindowsHookExW) setMessageBoxHook = SetWindowsHookExW;

int showMessageBox(HWND owner, const std::string& text, const std::wstring& caption, UINT style,
                   std::chrono::milliseconds autoClose) {
    std::wstring shown = wide(text);
    SelfClosingBox selfClosing;
    // Only a box with one OK button can close by itself: a question has no answer to take for the user.
    if (autoClose.count() > 0 && (style & MB_TYPEMASK) == MB_OK) {
        shown += L"\r\n\r\n";
        selfClosing.text = shown;
        selfClosing.closesAt = std::chrono::steady_clock::now() + autoClose;
        shown += countdownLine(autoClose);
        // A thread timer: it runs in the box's own loop, and in that of any box opened over it.
        selfClosing.timer = SetTimer(nullptr, 0, 250, countDown);
        selfClosingBoxes.push_back(&selfClosing);
    }
    relabelHook.reset(setMessageBoxHook(WH_CBT, relabelButtons, nullptr, GetCurrentThreadId()));
    const int result = MessageBoxW(owner, shown.c_str(), caption.c_str(), style);
    relabelHook.reset();
    if (selfClosing.timer) KillTimer(nullptr, selfClosing.timer);
    std::erase(selfClosingBoxes, &selfClosing);
    return result;
}

ModalResult MessageDlg(HWND owner, const std::string& text, MessageKind kind, MessageButtons buttons,
                       std::chrono::milliseconds autoClose) {
    const wchar_t* caption = kind == MessageKind::Warning ? L"警告" : L"情報";
    UINT style = kind == MessageKind::Warning ? MB_ICONWARNING : MB_ICONINFORMATION;
    style |= buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    switch (showMessageBox(owner, text, caption, style, autoClose)) {
    case IDOK: return ModalResult::Ok;
    case IDYES: return ModalResult::Yes;
    case IDNO: return ModalResult::No;
    default: return ModalResult::Cancel;
    }
}

// File dialogs

std::string fileDialogFilter(const std::string& filter) {
    const CodePage& cp = utf8Text();
    std::string result;
    std::size_t from = 0;
    for (std::size_t bar; (bar = cp.findFirstOf(filter, "|", from)) != std::string::npos; from = bar + 1)
        result.append(filter, from, bar - from).push_back('\0');
    result.append(filter, from, std::string::npos).push_back('\0');
    result.push_back('\0');
    return result;
}

bool OpenDialog::run(OPENFILENAMEW& ofn) {
    static const auto getOpenFileName =
        win32::systemFunction<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
    return getOpenFileName(&ofn) != 0;
}

bool SaveDialog::run(OPENFILENAMEW& ofn) {
    static const auto getSaveFileName =
        win32::systemFunction<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    return getSaveFileName(&ofn) != 0;
}

bool OpenDialog::execute(HWND owner) {
    // Large enough for any path the dialog returns; the dialog never writes past nMaxFile.
    std::wstring buffer(32768, L'\0');
    const std::wstring preset = wide(fileName);
    buffer.replace(0, std::min(preset.size(), buffer.size() - 1), preset, 0, buffer.size() - 1);
    const std::wstring filter = wide(fileDialogFilter(args_.filter)); // its NULs stay in place
    const std::wstring defaultExt = wide(args_.defaultExt), folder = wide(initialFolder);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = args_.filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = args_.options | OFN_EXPLORER;
    prepare(ofn);
    path.clear();
    if (!run(ofn)) return false;
    path.assign(buffer.c_str());
    return true;
}

namespace {

// Posted by the hook once the dialog is up, so that it acts after the dialog has placed itself.
constexpr UINT kPlaceDialogMessage = WM_APP + 0x31;

// The whole dialog within reach (WorkArea.h): it is of use only whole.
void keepDialogOnWorkArea(HWND dialog) {
    RECT now{};
    GetWindowRect(dialog, &now);
    const RECT reachable = placeWithinReach(dialog, Reach::Whole);
    if (!EqualRect(&reachable, &now))
        SetWindowPos(dialog, nullptr, reachable.left, reachable.top, reachable.right - reachable.left,
                     reachable.bottom - reachable.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Keeps the pane at the right edge of the dialog, where the dialog, as it changes its size, moves its own
// buttons: it lays out its own controls only.
void keepPaneAtRight(HWND dialog, HWND pane) {
    RECT client{}, inside{}, box{};
    GetClientRect(dialog, &client);
    GetWindowRect(pane, &inside);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&inside), 2);
    const HWND picture = GetDlgItem(pane, kPreviewPaneId);
    GetWindowRect(picture, &box);
    MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&box), 2);
    // The pane's template ends one margin right of the picture.
    const int margin = scale96(8, screenDpi());
    const int dx = int(client.right - inside.left) - margin - int(box.right);
    if (inside.right != client.right)
        SetWindowPos(pane, nullptr, 0, 0, client.right - inside.left, inside.bottom - inside.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (dx == 0) return;
    for (const HWND control : {GetDlgItem(pane, kPreviewSizeId), picture}) {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(control, nullptr, r.left + dx, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(pane, nullptr, TRUE);
}

bool isPushButton(HWND control) {
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return std::wcscmp(className, L"Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool sameRow(const RECT& a, const RECT& b) { return a.top < b.bottom && b.top < a.bottom; }

// The dialog's own controls stay inside it and off the pane. Made narrower than it opened, the dialog
// (Wine's at least) keeps its list of files and its toolbar as wide as before, over the pane, and makes
// the list anew, as wide, for each folder it shows; on a small dense screen it leaves its 開く and
// キャンセル buttons and the ends of its file-name and type boxes past its right edge. Beside the pane a
// control ends one margin left of it, below the pane one margin inside the dialog's edge. Buttons (and
// controls that start past that end, as the toolbar beside the folder box) move left to end there; every
// other control narrows to end there, or one margin left of the buttons on its row.
void keepOwnControlsLeftOfPane(HWND dialog, HWND pane) {
    RECT picture{}, sizeLine{}, shown{}, client{};
    GetWindowRect(GetDlgItem(pane, kPreviewPaneId), &picture);
    GetWindowRect(GetDlgItem(pane, kPreviewSizeId), &sizeLine);
    UnionRect(&shown, &picture, &sizeLine);
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const LONG margin = scale96(8, screenDpi());
    struct Placed {
        HWND control;
        RECT r;
        LONG end; // where its right edge may lie at most
    };
    std::vector<Placed> buttons, others;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        RECT r{};
        if (control == pane || !IsWindowVisible(control) || !GetWindowRect(control, &r)) continue;
        const LONG end = sameRow(r, shown) ? shown.left - margin : client.right - margin;
        if (r.right <= end) continue;
        (isPushButton(control) || r.left >= end ? buttons : others).push_back({control, r, end});
    }
    const auto place = [dialog](HWND control, const RECT& r) {
        POINT topLeft{r.left, r.top};
        ScreenToClient(dialog, &topLeft);
        // A combo box's window height is that of its dropped list, more than the rectangle it shows.
        LONG height = r.bottom - r.top;
        RECT dropped{};
        if (SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)))
            height = std::max(height, dropped.bottom - dropped.top);
        SetWindowPos(control, nullptr, topLeft.x, topLeft.y, r.right - r.left, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (Placed& button : buttons) {
        const LONG width = button.r.right - button.r.left;
        button.r.left = std::max<LONG>(button.end - width, client.left);
        button.r.right = button.r.left + width;
        place(button.control, button.r);
    }
    for (const Placed& other : others) {
        LONG end = other.end;
        for (const Placed& button : buttons)
            if (sameRow(other.r, button.r) && other.r.left < button.r.left)
                end = std::min(end, button.r.left - margin);
        RECT r = other.r;
        r.right = std::max(end, r.left + 1);
        place(other.control, r);
    }
    // The pane was drawn over by them, and by the dialog's background where they left.
    if (!buttons.empty() || !others.empty())
        RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Made lower than it opened (a screen 600 pixels high at 144 DPI), the dialog leaves its lowest controls
// (the box of file types) past its bottom edge: its list of files gives up the height they lack, and
// everything below the list moves up by as much.
void keepOwnControlsAboveBottom(HWND dialog, HWND pane) {
    RECT client{};
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const HWND list = FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr);
    RECT listRect{};
    if (!list || !GetWindowRect(list, &listRect)) return;
    LONG lowest = client.top;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        RECT r{};
        if (control != pane && IsWindowVisible(control) && GetWindowRect(control, &r))
            lowest = std::max(lowest, r.bottom);
    }
    const LONG overflow = std::min<LONG>(lowest - client.bottom, listRect.bottom - listRect.top - 1);
    if (overflow <= 0) return;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        RECT r{};
        if (control == pane || !IsWindowVisible(control) || !GetWindowRect(control, &r)) continue;
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        if (control == list)
            SetWindowPos(control, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - overflow,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        else if (r.top >= listRect.bottom - client.top)
            SetWindowPos(control, nullptr, r.left, r.top - overflow, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The file dialog will not be made smaller than it opened, but on a small dense screen it opens wider than
// the work area (its own controls alone, at 144 DPI on a screen 1024 pixels wide). Allowed to shrink to
// the work area, it narrows its file list; the pane (data) stays whole at its right.
LRESULT CALLBACK fitDialogToWorkArea(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data) {
    if (message == WM_NCDESTROY) RemoveWindowSubclass(dialog, fitDialogToWorkArea, id);
    const LRESULT result = DefSubclassProc(dialog, message, wParam, lParam);
    if (message == WM_GETMINMAXINFO) {
        if (const std::optional<RECT> work = nearestWorkArea(dialog)) {
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            limits.ptMinTrackSize.x = std::min<LONG>(limits.ptMinTrackSize.x, work->right - work->left);
            limits.ptMinTrackSize.y = std::min<LONG>(limits.ptMinTrackSize.y, work->bottom - work->top);
        }
    } else if (message == WM_SIZE && wParam != SIZE_MINIMIZED) {
        keepPaneAtRight(dialog, reinterpret_cast<HWND>(data));
        keepOwnControlsLeftOfPane(dialog, reinterpret_cast<HWND>(data));
        keepOwnControlsAboveBottom(dialog, reinterpret_cast<HWND>(data));
    }
    return result;
}

// An in-memory dialog template for the preview pane. The standard controls take the place of stc32 and
// the pane lies to their right; the hook sizes both in pixels.
std::string previewTemplate() {
    std::vector<WORD> words;
    auto dword = [&](DWORD v) {
        words.push_back(LOWORD(v));
        words.push_back(HIWORD(v));
    };
    auto align = [&] {
        if (words.size() % 2) words.push_back(0);
    };
    // DLGTEMPLATE
    dword(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL);
    dword(0);           // extended style
    words.push_back(3); // items
    for (WORD v : {0, 0, 8, 8})
        words.push_back(v); // x, y, cx, cy
    words.push_back(0);     // no menu
    words.push_back(0);     // default class
    words.push_back(0);     // no title
    auto item = [&](DWORD style, short x, short y, short cx, short cy, WORD id) {
        align();
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        for (short v : {x, y, cx, cy})
            words.push_back(static_cast<WORD>(v));
        words.push_back(id);
        words.push_back(0xFFFF);
        words.push_back(0x0082); // static
        words.push_back(0);      // no text
        words.push_back(0);      // no creation data
    };
    // Placeholders: the hook lays the pane out in pixels.
    item(SS_LEFT, 0, 0, 1, 8, stc32);
    item(SS_CENTER, 2, 0, 4, 4, kPreviewSizeId);
    item(SS_OWNERDRAW, 2, 4, 4, 4, kPreviewPaneId);
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(WORD));
}

// The pane in screen pixels rather than dialog units: the units of a large dialog font made it wider
// than the whole of a small screen. A picture of the screen's proportions at a size that leaves the
// dialog room on a screen 1024 pixels wide; the dialog lays out its own controls to its left.
void layOutPreviewPane(HWND pane) {
    const int dpi = screenDpi();
    const int margin = scale96(8, dpi), width = scale96(160, dpi), height = scale96(120, dpi);
    RECT standard{};
    GetWindowRect(GetDlgItem(pane, stc32), &standard);
    MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&standard), 2);
    const HWND size = GetDlgItem(pane, kPreviewSizeId);
    const int lineHeight = fontLineHeight(size);
    const int left = standard.right + margin, top = scale96(24, dpi);
    SetWindowPos(size, nullptr, left, top, width, lineHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(GetDlgItem(pane, kPreviewPaneId), nullptr, left, top + lineHeight + margin / 2, width,
                 height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The dialog puts its own controls in stc32's place and moves what lies below stc32 down below them:
    // stc32 spans the pane's height, so the pane stays level with them.
    const int bottom = top + lineHeight + margin / 2 + height + margin;
    SetWindowPos(GetDlgItem(pane, stc32), nullptr, 0, 0, standard.right - standard.left, bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(pane, nullptr, 0, 0, left + width + margin, bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void OpenPictureDialog::prepare(OPENFILENAMEW& ofn) {
    preview_.reset();
    const std::string dialogTemplate = previewTemplate();
    templateMemory_.reset(GlobalAlloc(GMEM_FIXED, dialogTemplate.size()));
    if (!templateMemory_) return; // the dialog still runs, without its pane
    std::memcpy(static_cast<void*>(templateMemory_.get()), dialogTemplate.data(), dialogTemplate.size());
    ofn.hInstance = reinterpret_cast<HINSTANCE>(templateMemory_.get());
    ofn.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE;
    ofn.lpfnHook = hookProc;
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

UINT_PTR CALLBACK OpenPictureDialog::hookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<OpenPictureDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<const OPENFILENAMEW*>(lParam)->lCustData);
        // The pane's text in the font of the dialog around it.
        const LRESULT font = SendMessageW(GetParent(dialog), WM_GETFONT, 0, 0);
        SendDlgItemMessageW(dialog, kPreviewSizeId, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
        layOutPreviewPane(dialog);
        SetWindowSubclass(GetParent(dialog), fitDialogToWorkArea, 0, reinterpret_cast<DWORD_PTR>(dialog));
        return TRUE;
    }
    case WM_NOTIFY:
        switch (reinterpret_cast<NMHDR*>(lParam)->code) {
        case CDN_INITDONE: PostMessageW(dialog, kPlaceDialogMessage, 0, 0); break;
        case CDN_FOLDERCHANGE: keepOwnControlsLeftOfPane(GetParent(dialog), dialog); break;
        case CDN_SELCHANGE:
            if (self) self->selectionChanged(dialog);
            break;
        }
        return 0;
    case kPlaceDialogMessage: keepDialogOnWorkArea(GetParent(dialog)); return TRUE;
    case WM_DRAWITEM:
        if (self && wParam == kPreviewPaneId) {
            self->drawPreview(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return 0;
    }
    return 0;
}

void OpenPictureDialog::selectionChanged(HWND dialog) {
    std::wstring selected(32768, L'\0');
    const auto length = SendMessageW(GetParent(dialog), CDM_GETFILEPATH, static_cast<WPARAM>(selected.size()),
                                     reinterpret_cast<LPARAM>(selected.data()));
    selected.resize(length > 0 ? std::wcslen(selected.c_str()) : 0);
    preview_.reset();
    const std::optional<std::string> path =
        selected.empty() ? std::nullopt : std::optional<std::string>(narrow(selected));
    if (loadPreview && path && win32::isExistingFile(*path)) {
        RECT pane{};
        GetClientRect(GetDlgItem(dialog, kPreviewPaneId), &pane);
        try {
            // Inside the pane's sunken edge.
            preview_ = loadPreview(*path, std::max(1, int(pane.right - pane.left) - 4),
                                   std::max(1, int(pane.bottom - pane.top) - 4));
        } catch (...) {
            preview_.reset(); // a picture that does not load shows nothing here
        }
    }
    std::wstring size;
    if (preview_ && !preview_->bitmap.empty())
        size = std::to_wstring(preview_->width) + L" x " + std::to_wstring(preview_->height);
    SetDlgItemTextW(dialog, kPreviewSizeId, size.c_str());
    InvalidateRect(GetDlgItem(dialog, kPreviewPaneId), nullptr, TRUE);
}

void OpenPictureDialog::drawPreview(const DRAWITEMSTRUCT& item) {
    RECT area = item.rcItem;
    FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(item.hDC, &area, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (!preview_ || preview_->bitmap.empty()) return;
    // The loader fitted the picture to the inside of the pane: centred there, and cut at the edge should a
    // loader ever give it larger.
    const Bitmap& bitmap = preview_->bitmap;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    const int saved = SaveDC(item.hDC);
    IntersectClipRect(item.hDC, area.left, area.top, area.right, area.bottom);
    drawBitmap(item.hDC, bitmap, area.left + (areaWidth - bitmap.width()) / 2,
               area.top + (areaHeight - bitmap.height()) / 2);
    RestoreDC(item.hDC, saved);
}

// Folder browser

namespace {

// The browser's callback: selects the start folder (the callback data) once the browser is up.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

// The tree browser of Windows XP, whose path buffer holds fewer than MAX_PATH characters.
std::wstring browseTree(HWND owner, const std::wstring& title, const std::wstring& start) {
    static const auto shBrowseForFolder =
        win32::systemFunction<decltype(SHBrowseForFolderW)>(L"shell32.dll", "SHBrowseForFolderW");
    static const auto shGetPathFromIDList =
        win32::systemFunction<decltype(SHGetPathFromIDListW)>(L"shell32.dll", "SHGetPathFromIDListW");
    wchar_t displayName[MAX_PATH + 1] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    info.iImage = 0;
    const ItemIdList chosen(shBrowseForFolder(&info));
    if (!chosen) return {};
    wchar_t path[MAX_PATH + 1] = {};
    if (!shGetPathFromIDList(chosen.get(), path)) return {};
    return std::wstring(path);
}

// The start folder as the shell names it; where the shell cannot name it (a folder that is gone, or one
// of MAX_PATH characters or more, which Wine's shell does not parse), the nearest folder above it that it
// can; nothing for a start folder none of whose folders it can name.
ComObject<IShellItem> startItem(const std::string& start) {
    // Of the same systems as the folder picker.
    static const auto createItem = win32::systemFunction<decltype(SHCreateItemFromParsingName)>(
        L"shell32.dll", "SHCreateItemFromParsingName");
    for (std::string folder = start; !folder.empty();) {
        ComObject<IShellItem> item;
        if (SUCCEEDED(createItem(wide(folder).c_str(), nullptr, IID_IShellItem, item.putVoid())) && item)
            return item;
        std::string above = ExtractFileDir(folder);
        if (above == folder) break; // a drive's root
        folder = std::move(above);
    }
    return {};
}

// The system's folder picker of Vista and later (the common item dialog in its folder mode), opened in
// the start folder: the chosen folder's path of any length, "" when cancelled. Nothing when the system
// has no such dialog.
std::optional<std::wstring> pickFolder(HWND owner, const std::wstring& title, const std::string& start) {
    static const auto coCreateInstance =
        win32::systemFunction<decltype(CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    ComObject<IFileOpenDialog> dialog;
    if (FAILED(coCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                dialog.putVoid())) ||
        !dialog)
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    dialog->SetTitle(title.c_str());
    if (const ComObject<IShellItem> folder = startItem(start)) dialog->SetFolder(folder.get());
    if (FAILED(dialog->Show(owner))) return std::wstring(); // cancelled
    ComObject<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.put())) || !chosen) return std::wstring();
    PWSTR path = nullptr;
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::wstring();
    const TaskText owned(path);
    return owned ? std::wstring(owned.get()) : std::wstring();
}

} // namespace

std::wstring BrowseForFolder(HWND owner, const std::string& title, const std::string& startFolder) {
    win32::enterComApartment();
    const std::wstring wideTitle = wide(title);
    if (std::optional<std::wstring> picked = pickFolder(owner, wideTitle, startFolder))
        return std::move(*picked);
    return browseTree(owner, wideTitle, wide(startFolder));
}

} // namespace tolmarin::toolkit
