/*
 * Wraps the common tab control. Each TabSheet adds itself when constructed, and the sheets are
 * child windows laid over the display area, with only the active one shown. Changes made by the
 * user (click, arrow keys, Ctrl+Tab) go through changeAllowed, which raises onChanging and can
 * refuse; setItemIndex changes without asking. active_ follows the tab control's selection, and
 * showActive keeps visibility and focus in step with it. Sheets can take dropped files, calling
 * shell32 functions looked up at run time, and hand the paths to onDropFiles.
 */
#include "toolkit/PageControl.h"

#include "platform/win32/SystemLibraries.h"
#include "platform/win32/WideText.h"

#include <shellapi.h>

#include <algorithm>
#include <commctrl.h>

namespace tolmarin::toolkit {

PageControl::PageControl(Control& parent, const PageControlArgs& args)
    : Control(&parent, args.tabOrder, args.bounds96) {
    createWindow(WC_TABCONTROLW, WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, "");
    SetWindowSubclass(handle(), keyboardProc, 1, 0);
}

// The arrow keys on the tab row change the page as a click does. The tab row's own handling would
// select the new tab even when the change is refused.
LRESULT CALLBACK PageControl::keyboardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR) {
    // The window is this page control's own: its control, by the one way from a window to its control.
    auto* self = static_cast<PageControl*>(fromHandle(window));
    switch (message) {
    case WM_KEYDOWN:
        if (self && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
            const int next = self->active_ + (wParam == VK_RIGHT ? 1 : -1);
            // There is no wrap: Left on page 0 gives -1 and does nothing, and so does Right on the
            // last page, unlike selectNextPage.
            if (self->active_ >= 0 && next >= 0 && next < self->pageCount()) self->userChange(next);
            // With no page active, either arrow selects the first page.
            if (self->active_ < 0 && self->pageCount() > 0) self->userChange(0);
            // Returning without DefSubclassProc keeps the tab row from selecting the tab on its
            // own.
            return 0;
        }
        break;
    // WM_NCDESTROY is the last message the window gets, so the subclass is removed there.
    case WM_NCDESTROY: RemoveWindowSubclass(window, keyboardProc, id); break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TabSheet* PageControl::activePage() const {
    // -1, or an index past the pages, gives null.
    return active_ >= 0 && active_ < pageCount() ? pages_[static_cast<std::size_t>(active_)] : nullptr;
}

RECT PageControl::displayRect() const {
    RECT r{};
    GetClientRect(handle(), &r);
    // FALSE turns the client rectangle into the area below the tab row where pages sit.
    TabCtrl_AdjustRect(handle(), FALSE, &r);
    return r;
}

void PageControl::addPage(TabSheet& sheet) {
    const std::wstring caption = wide(sheet.caption());
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    const int index = pageCount();
    // Tabs are appended, so a tab's index is always the sheet's index in pages_.
    SendMessageW(handle(), TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    pages_.push_back(&sheet);
    // The tab row may have grown: every page takes the display area anew.
    placePages();
    // The first page becomes active. Sheets are created without WS_VISIBLE, so later pages stay
    // hidden until selected.
    if (pageCount() == 1) setItemIndex(0);
}

void PageControl::placePages() {
    const RECT area = displayRect();
    for (TabSheet* page : pages_)
        SetWindowPos(page->handle(), nullptr, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PageControl::relayout() {
    Control::relayout();
    placePages();
}

void PageControl::setItemIndex(int index) {
    // An out-of-range index clears the selection: the old page is hidden and none is shown.
    if (index < 0 || index >= pageCount()) index = -1;
    // This path does not ask onChanging; only user changes do.
    SendMessageW(handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    showActive(index);
}

void PageControl::showActive(int index) {
    TabSheet* const old = activePage();
    active_ = index;
    TabSheet* const now = activePage();
    // Reselecting the same page raises no onShow and shows or hides nothing.
    if (old == now) return;
    // The page's own work (making its controls) comes before it shows.
    if (now && now->onShow) dispatch([now] { now->onShow(*now); });
    if (now) ShowWindow(now->handle(), SW_SHOW);
    if (old) {
        // Focus does not stay on a page that disappears: the tab row takes it.
        if (old->containsFocus()) SetFocus(handle());
        ShowWindow(old->handle(), SW_HIDE);
    }
}

bool PageControl::changeAllowed() {
    bool allow = true;
    // allow starts true, so with no handler every change goes on.
    dispatch([&] {
        if (onChanging) onChanging(*this, allow);
    });
    return allow;
}

bool PageControl::userChange(int index) {
    if (!changeAllowed()) return false;
    SendMessageW(handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    showActive(index);
    return true;
}

void PageControl::selectNextPage(bool forward) {
    if (pageCount() == 0) return;
    const int from = active_ < 0 ? (forward ? -1 : 0) : active_;
    // With 3 pages: from page 2 forward gives (2+1)%3 = 0; from page 0 backward gives (0+2)%3 = 2.
    // With none active, forward starts at page 0 and backward at the last page.
    const int next = (from + (forward ? 1 : pageCount() - 1)) % pageCount();
    if (next != active_) userChange(next);
}

bool PageControl::dialogKey(const DialogKey& key) {
    // Only Ctrl+Tab is taken, backward with Shift; other keys return false so the form handles
    // them.
    if (key.key != VK_TAB || !key.control) return false;
    selectNextPage(!key.shift);
    return true;
}

LRESULT PageControl::reflectNotify(NMHDR& header) {
    switch (header.code) {
    // Returning TRUE makes the tab control keep its current tab.
    case TCN_SELCHANGING: return changeAllowed() ? FALSE : TRUE;
    // The new index is read back from the control, because the notification does not carry it.
    case TCN_SELCHANGE: showActive(static_cast<int>(SendMessageW(handle(), TCM_GETCURSEL, 0, 0))); return 0;
    }
    return 0;
}

void TabSheet::relayout() {
    // A sheet lays out only its children; its own place comes from placePages.
    for (Control* child : children_)
        child->relayout();
}

TabSheet::TabSheet(PageControl& pageControl, const TabSheetArgs& args)
    : Container(&pageControl, -1, Bounds96{}), pageControl_(pageControl) {
    helpContext_ = args.helpContext;
    registerWindowClass(L"TolmarinPage");
    createWindow(L"TolmarinPage", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, args.caption);
    pageControl.addPage(*this);
}

// The shell's drop functions: its library is loaded only by a page that takes drops.
void TabSheet::acceptFiles(bool accept) {
    // true registers the window for WM_DROPFILES; false stops it.
    win32::systemFunction<decltype(DragAcceptFiles)>(L"shell32.dll", "DragAcceptFiles")(handle(), accept);
}

LRESULT TabSheet::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DROPFILES) return Container::windowProc(message, wParam, lParam);
    const auto query = win32::systemFunction<decltype(DragQueryFileW)>(L"shell32.dll", "DragQueryFileW");
    const auto finish = win32::systemFunction<decltype(DragFinish)>(L"shell32.dll", "DragFinish");
    const auto drop = reinterpret_cast<HDROP>(wParam);
    std::vector<std::string> paths;
    // Index 0xFFFFFFFF asks for the number of dropped files.
    const UINT count = query(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // With no buffer the call returns the length without the terminating null, hence the +1;
        // the second call returns the characters copied, and the resize drops the null.
        std::wstring path(query(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(query(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(narrow(path));
    }
    // The drop is released before the handler runs, which is safe because the paths have already
    // been copied.
    finish(drop);
    // A drop with no paths is not reported.
    if (onDropFiles && !paths.empty()) dispatch([&] { onDropFiles(*this, paths); });
    return 0;
}

} // namespace tolmarin::toolkit
