/*
 * Implements the toolkit's standard controls over the system's window classes, each creating its
 * window in its constructor from 96-DPI bounds. System notifications come back through
 * reflectCommand, which passes the matching handler to dispatch, while press serves keyboard
 * activation and returns whether it did anything. Heights and sizes at the current density are
 * recomputed in relayout from 96-DPI values and the font's line height, and single-line labels
 * grow to fit their text and may then shift away from siblings they grew into. The list box keeps
 * its own copy of each entry in items_ beside the system list, so the two must change together.
 */
#include "toolkit/StdControls.h"

#include "platform/CodePage.h"
#include "platform/win32/WideText.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/Hints.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <windowsx.h>

namespace tolmarin::toolkit {

namespace {

// Text draws without its own background, and the button-face brush paints the rest; the
// reflectColour overrides share this so their controls take the dialog's face colour.
HBRUSH transparentOnFace(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    return GetSysColorBrush(COLOR_BTNFACE);
}

// The window's screen rectangle mapped into its parent's client coordinates, its two corners
// passed as two points.
RECT rectInParent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// IntersectRect reports an empty intersection as zero, so rectangles that only touch along an edge
// do not count as overlapping.
bool overlaps(const RECT& a, const RECT& b) {
    RECT common{};
    return IntersectRect(&common, &a, &b) != 0;
}

// A window's device context with the window's font selected, for measuring its texts.
struct FontDc {
    // dc is declared before font, so the context exists before the font is selected into it, and
    // the selection member is destroyed before the context.
    explicit FontDc(HWND window)
        : dc(borrowDc(window)),
          font(selectInto(get(), reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)))) {}
    HDC get() const { return dc.get().dc; }
    WindowDc dc;
    Selection font;
};

} // namespace

// tmHeight is ascent plus descent, so a row of this height keeps descenders whole.
int fontLineHeight(HWND window) {
    const FontDc dc(window);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    return metrics.tmHeight;
}

// Button

Button::Button(Control& parent, const ButtonArgs& args)
    : Control(&parent, args.tabOrder, args.bounds96), role_{.push = true,
                                                            .isDefault = args.isDefault,
                                                            .isCancel = args.isCancel} {
    // The default look is applied after creation through setDefaultLook, the same call that can
    // switch it later.
    createWindow(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, args.caption);
    if (args.isDefault) setDefaultLook(true);
}

void Button::click() {
    if (onClick) onClick(*this);
}

void Button::setDefaultLook(bool isDefault) {
    SendMessageW(handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// A button that cannot take the focus is not pressed, and false reports that the press was not
// handled.
bool Button::press() {
    if (!canFocus()) return false;
    click();
    return true;
}

void Button::reflectCommand(WORD code) {
    // The click handler runs through dispatch rather than inside the system notification.
    if (code == BN_CLICKED) dispatch([this] { click(); });
}

// CheckBox

CheckBox::CheckBox(Control& parent, const CheckBoxArgs& args)
    : Control(&parent, args.tabOrder, args.bounds96) {
    // BS_AUTOCHECKBOX flips its own check on a user's click; press flips it by hand.
    createWindow(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, args.caption);
    setChecked(args.checked);
}

bool CheckBox::checked() const { return SendMessageW(handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::setChecked(bool checked) {
    SendMessageW(handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// BM_SETCHECK raises no BN_CLICKED, so after flipping the check this calls onClick directly; the
// user's click reaches it through reflectCommand instead.
bool CheckBox::press() {
    if (!canFocus()) return false;
    setFocus();
    setChecked(!checked());
    if (onClick) onClick(*this);
    return true;
}

void CheckBox::reflectCommand(WORD code) {
    if (code == BN_CLICKED && onClick) dispatch([this] { onClick(*this); });
}

HBRUSH CheckBox::reflectColour(HDC dc) { return transparentOnFace(dc); }

// GroupBox

GroupBox::GroupBox(Control& parent, const GroupBoxArgs& args) : Control(&parent, -1, args.bounds96) {
    // A frame paints only its line and caption: the page must paint what it encloses (a page leaves
    // out its children's areas unless they are transparent), and the frame never paints over the
    // controls it frames.
    createWindow(L"BUTTON", WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, WS_EX_TRANSPARENT, args.caption);
}

HBRUSH GroupBox::reflectColour(HDC dc) { return transparentOnFace(dc); }

// Edit

Edit::Edit(Control& parent, const EditArgs& args) : Control(&parent, args.tabOrder, args.bounds96) {
    // ES_AUTOHSCROLL lets typed text run past the right edge, scrolling instead of refusing input.
    createWindow(L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, args.text);
}

void Edit::setFocus() {
    Control::setFocus();
    // Selecting 0 to -1 takes the whole text, done after the focus has moved.
    SendMessageW(handle(), EM_SETSEL, 0, -1);
}

// Label

Label::Label(Control& parent, const LabelArgs& args)
    : Control(&parent, -1, args.bounds96), focusTarget_(args.focusTarget), link_(args.link) {
    // SS_NOTIFY is what makes the static window send STN_CLICKED, which reflectCommand turns into
    // onClick.
    createWindow(L"STATIC", WS_VISIBLE | (args.wrap ? SS_LEFT : SS_LEFTNOWORDWRAP) | SS_NOTIFY, 0,
                 args.caption);
    bold_ = args.bold;
    wrap_ = args.wrap;
    // The bold font is set before fitText so that measuring uses it; relayout sets it again and
    // refits after the base class has laid the label out.
    if (bold_) SendMessageW(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(form().boldFont()), FALSE);
    // Wrapping labels keep the laid-out size; only single-line labels are widened.
    if (!wrap_) fitText();
}

void Label::relayout() {
    Control::relayout();
    if (bold_) SendMessageW(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(form().boldFont()), FALSE);
    if (!wrap_) fitText();
}

// Measures the caption on one line in the label's font and only ever grows the size: a 60 by 13
// label whose text needs 72 by 15 becomes 72 by 15, while text needing 40 by 10 leaves it at 60 by
// 13.
void Label::fitText() {
    const FontDc dc(handle());
    const std::wstring text = wide(caption());
    RECT needed{};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    RECT now{};
    GetClientRect(handle(), &now);
    const LONG width = std::max(now.right, needed.right), height = std::max(now.bottom, needed.bottom);
    if (width != now.right || height != now.bottom)
        SetWindowPos(handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Label::keepClearOfNeighbours() {
    if (!parent()) return;
    // layout is where the label was placed at the current density; now is where it is, possibly
    // larger after fitText.
    const RECT layout = scale96(bounds96_, dpi());
    const RECT now = rectInParent(handle());
    // Controls that the label covers now but not in the layout: those it has grown into. A label laid
    // over another control on purpose (a note over a picture) stays over it.
    std::vector<RECT> others;
    for (Control* sibling : parent()->children())
        if (sibling != this) {
            const RECT other = rectInParent(sibling->handle());
            // Siblings already overlapping the laid-out rectangle are left out entirely, both from
            // pushing and from blocking the move.
            if (!overlaps(layout, other)) others.push_back(other);
        }
    // A sibling starting at or below the layout's bottom pushes up; otherwise one starting at or
    // right of its right edge pushes back. Example: layout bottom 40, label bottom now 46, sibling
    // top 43 gives up = 3.
    int up = 0, back = 0;
    for (const RECT& other : others) {
        if (!overlaps(now, other)) continue;
        if (other.top >= layout.bottom)
            up = std::max(up, static_cast<int>(now.bottom - other.top));
        else if (other.left >= layout.right)
            back = std::max(back, static_cast<int>(now.right - other.left));
    }
    if (!up && !back) return;
    RECT moved = now;
    OffsetRect(&moved, -back, -up);
    // A move past the parent's top or left edge is abandoned, leaving the label where it is.
    if (moved.left < 0 || moved.top < 0) return;
    for (const RECT& other : others)
        if (overlaps(moved, other)) return; // no room: the text stays whole
    SetWindowPos(handle(), nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Label::press() {
    // No target, or one that cannot take the focus, leaves the press unhandled.
    if (!focusTarget_ || !focusTarget_->canFocus()) return false;
    focusTarget_->setFocus();
    return true;
}

void Label::reflectCommand(WORD code) {
    if (code == STN_CLICKED && onClick) dispatch([this] { onClick(*this); });
}

HBRUSH Label::reflectColour(HDC dc) {
    // Link labels draw in a fixed blue, others in the system's window text colour.
    SetTextColor(dc, link_ ? RGB(0, 0, 255) : GetSysColor(COLOR_WINDOWTEXT));
    return transparentOnFace(dc);
}

bool Label::reflectSetCursor() {
    // Only links set the cursor here; false leaves it to the caller.
    if (!link_) return false;
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
    return true;
}

// ListBox

ListBox::ListBox(Control& parent, const ListBoxArgs& args) : Control(&parent, args.tabOrder, args.bounds96) {
    // LBS_NOINTEGRALHEIGHT keeps the laid-out height instead of a whole number of rows; LBS_NOTIFY
    // is needed for LBN_SELCHANGE.
    createWindow(L"LISTBOX", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                 WS_EX_CLIENTEDGE, "");
    itemHeight96_ = args.itemHeight96;
    // Called after itemHeight96_ is set, so the first row height comes from the arguments.
    relayout();
    // hints_ is set only when hints are asked for; the destructor then unregisters from the same
    // manager.
    if (args.showHint) hints_ = &form().app().hints();
}

void ListBox::relayout() {
    Control::relayout();
    // Rows at least as high as a line of the font, so that descenders are not cut off.
    const int itemHeight = std::max(scale(itemHeight96_), fontLineHeight(handle()));
    SendMessageW(handle(), LB_SETITEMHEIGHT, 0, MAKELPARAM(itemHeight, 0));
}

ListBox::~ListBox() {
    if (hints_) hints_->controlGone(*this);
}

void ListBox::clear() {
    SendMessageW(handle(), LB_RESETCONTENT, 0, 0);
    items_.clear();
}

void ListBox::send(const std::string& entry) {
    // Only the system list is changed here; add keeps items_ in step.
    SendMessageW(handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(entry).c_str()));
}

void ListBox::add(const std::string& entry) {
    send(entry);
    items_.push_back(entry);
}

void ListBox::addAll(std::vector<std::string> entries) {
    // Empty input returns before redraw is switched off, so nothing needs restoring.
    if (entries.empty()) return;
    // All texts converted at once: each as far as its first NUL (as far as the list box reads it),
    // ended by a NUL. A broken sequence never takes the NUL after it, so each text comes out as its
    // own conversion would.
    std::string joined;
    std::size_t bytes = 0;
    for (const std::string& entry : entries)
        bytes += entry.size() + 1;
    joined.reserve(bytes);
    for (const std::string& entry : entries) {
        // An entry "ab\0c" of size 4 contributes "ab" and a NUL, since strlen stops at 2; items_
        // still keeps the whole entry.
        joined.append(entry.data(), std::min(entry.size(), std::strlen(entry.c_str())));
        joined += '\0';
    }
    const std::wstring texts = wide(joined);
    // One update for all: room reserved once, and no scroll bar update or repaint for each entry.
    SendMessageW(handle(), WM_SETREDRAW, FALSE, 0);
    SendMessageW(handle(), LB_INITSTORAGE, entries.size(),
                 static_cast<LPARAM>(texts.size() * sizeof(wchar_t)));
    // Each step skips a text and its NUL. joined ends with a NUL converted with the rest, so the
    // last step lands exactly at texts.size() and the loop ends.
    for (const wchar_t* text = texts.c_str(); text < texts.c_str() + texts.size();
         text += std::wcslen(text) + 1)
        SendMessageW(handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    items_.insert(items_.end(), std::make_move_iterator(entries.begin()),
                  std::make_move_iterator(entries.end()));
    // Switching redraw back on does not repaint by itself, hence the invalidation after it.
    SendMessageW(handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(handle(), nullptr, TRUE);
}

// The count comes from items_, not the system list, so it is correct only while both change
// together.
int ListBox::count() const { return static_cast<int>(items_.size()); }

std::string ListBox::item(int index) const { return items_.at(static_cast<std::size_t>(index)); }

int ListBox::indexOf(const std::string& text) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (utf8Text().sameText(items_[i], text)) return static_cast<int>(i);
    return -1;
}

int ListBox::itemIndex() const {
    const LRESULT index = SendMessageW(handle(), LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : static_cast<int>(index);
}

void ListBox::setItemIndex(int index) {
    // Any index outside the entries becomes -1, which LB_SETCURSEL takes as clearing the
    // selection.
    if (index < 0 || index >= count()) index = -1;
    SendMessageW(handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void ListBox::assign(std::vector<std::string> entries) {
    clear(); // taken by value: the entries may have been this list's own
    addAll(std::move(entries));
}

void ListBox::click() {
    if (onClick) onClick(*this);
}

int ListBox::itemAtPos(POINT point) const {
    RECT client{};
    GetClientRect(handle(), &client);
    if (!PtInRect(&client, point)) return -1;
    const int top = static_cast<int>(SendMessageW(handle(), LB_GETTOPINDEX, 0, 0));
    // Scans from the first visible entry, a negative top index treated as 0, and stops once a row
    // starts below the client area.
    for (int index = top < 0 ? 0 : top; index < count(); ++index) {
        const RECT r = itemRect(index);
        if (PtInRect(&r, point)) return index;
        if (r.top > client.bottom) break;
    }
    return -1;
}

RECT ListBox::itemRect(int index) const {
    RECT r{};
    // An index the list box rejects yields an empty rectangle, which PtInRect never contains.
    if (SendMessageW(handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) ==
        LB_ERR)
        return RECT{};
    return r;
}

int ListBox::textWidth(const std::string& text) const {
    const FontDc dc(handle());
    const std::wstring w = wide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), w.c_str(), static_cast<int>(w.size()), &size);
    return size.cx;
}

void ListBox::reflectCommand(WORD code) {
    // LBN_SELCHANGE is not sent for LB_SETCURSEL, which is why setItemIndex never raises onClick.
    if (code == LBN_SELCHANGE && onClick) dispatch([this] { onClick(*this); });
}

// ComboBox

ComboBox::ComboBox(Control& parent, const ComboBoxArgs& args)
    : Control(&parent, args.tabOrder, args.bounds96) {
    // CBS_DROPDOWNLIST gives a selection field without typing.
    createWindow(L"COMBOBOX", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, "");
    itemHeight96_ = args.itemHeight96;
    for (const std::string& item : args.items)
        add(item);
    fitHeights(static_cast<int>(args.items.size()));
    setItemIndex(-1);
}

int ComboBox::count() const { return static_cast<int>(SendMessageW(handle(), CB_GETCOUNT, 0, 0)); }

std::string ComboBox::item(int index) const {
    // An invalid index gives CB_ERR and an empty string; the buffer holds one more character for
    // the terminating NUL, trimmed after the copy.
    const auto length = SendMessageW(handle(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(handle(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return narrow(text);
}

int ComboBox::itemIndex() const {
    const LRESULT index = SendMessageW(handle(), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

void ComboBox::add(const std::string& item) {
    SendMessageW(handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(item).c_str()));
}

void ComboBox::setItemIndex(int index) {
    if (index < 0 || index >= count()) index = -1;
    SendMessageW(handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Sets the list rows first, then the window height, then corrects the selection field until the
// closed box matches the layout.
void ComboBox::fitHeights(int items) {
    const HWND box = handle();
    const int itemHeight = std::max(scale(itemHeight96_), fontLineHeight(box));
    SendMessageW(box, CB_SETITEMHEIGHT, 0, itemHeight);
    // The list that drops down shows every item; the closed box takes the height of the layout, its
    // selection field growing or shrinking to fit (the field's height is set after the window's, which
    // would reset it).
    const RECT wanted = scale96(bounds96_, dpi());
    const int wantedHeight = wanted.bottom - wanted.top;
    fitDroppedList(items);
    // Item index -1 addresses the selection field, 0 the list rows.
    auto field = static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    // Each pass adds the remaining difference to the field: a 21-pixel layout, a 24-pixel box and
    // an 18-pixel field give 15, after which a matching height ends the loop; at most four passes.
    for (int attempt = 0; attempt < 4; ++attempt) {
        RECT now{};
        GetWindowRect(box, &now);
        const int difference = wantedHeight - (now.bottom - now.top);
        if (difference == 0) break;
        field += difference;
        SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

void ComboBox::relayout() {
    Control::relayout();
    // The current item count keeps the dropped list showing every item at the new density.
    fitHeights(count());
}

void ComboBox::setItems(const std::vector<std::string>& items) {
    SendMessageW(handle(), CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        add(item);
    fitHeights(static_cast<int>(items.size()));
}

// The window's height is the closed box's and the dropped list's together.
void ComboBox::fitDroppedList(int items) {
    const RECT wanted = scale96(bounds96_, dpi());
    const int itemHeight = static_cast<int>(SendMessageW(handle(), CB_GETITEMHEIGHT, 0, 0));
    // Closed-box height plus one row more than the items: a 21-pixel box with 16-pixel rows and 5
    // items gives 21 + 96 = 117.
    const int dropped = (wanted.bottom - wanted.top) + itemHeight * (items + 1);
    SetWindowPos(handle(), nullptr, 0, 0, wanted.right - wanted.left, dropped,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ComboBox::reflectCommand(WORD code) {
    if (code == CBN_SELCHANGE && onChange) dispatch([this] { onChange(*this); });
}

} // namespace tolmarin::toolkit
