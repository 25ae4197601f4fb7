#pragma once
// A page control: a row of tabs, one page (TabSheet) per tab, one page shown at a time.
#include "toolkit/Control.h"

#include <string>
#include <vector>

namespace tolmarin::toolkit {

class TabSheet;

struct PageControlArgs {
    Bounds96 bounds96;
    int tabOrder = -1;
};

// Raised before the user changes the visible page; setting allow to false refuses the change.
using ChangingEvent = std::function<void(Control& sender, bool& allow)>;

class PageControl : public Control {
public:
    PageControl(Control& parent, const PageControlArgs& args);
    ChangingEvent onChanging;

    int pageCount() const { return static_cast<int>(pages_.size()); }
    TabSheet& page(int index) const { return *pages_.at(static_cast<std::size_t>(index)); }
    // The visible page; null when none is (an index outside the pages was set).
    TabSheet* activePage() const;
    // Sets the visible page by index without the changing event; -1 or any index outside the pages
    // shows none and selects no tab.
    int itemIndex() const { return active_; }
    void setItemIndex(int index);
    // The next or previous page, as the user asks for it (Ctrl+Tab): the changing event decides.
    void selectNextPage(bool forward);
    // The area where the pages lie, in the page control's client coordinates.
    RECT displayRect() const;

    LRESULT reflectNotify(NMHDR& header) override;
    // Its pages take the display area anew.
    void relayout() override;
    // Ctrl+Tab turns the pages (Shift backwards), when the focus is on this page control or inside it,
    // or when the form has no page control nearer.
    bool dialogKey(const DialogKey& key) override;

private:
    friend class TabSheet;
    void placePages();
    static LRESULT CALLBACK keyboardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
    void addPage(TabSheet& sheet);
    void showActive(int index);
    // Asks the changing event whether the visible page may change now.
    bool changeAllowed();
    // As a user's change: asks the changing event, then shows the page. True when it changed.
    bool userChange(int index);
    std::vector<TabSheet*> pages_;
    int active_ = -1;
};

struct TabSheetArgs {
    std::string caption;
    int helpContext = 0;
};

class TabSheet : public Container {
public:
    TabSheet(PageControl& pageControl, const TabSheetArgs& args);
    PageControl& pageControl() const { return pageControl_; }
    // Raised when the page becomes the visible one (also when set by the program), just before it shows.
    NotifyEvent onShow;
    // A page's place is its page control's to give: only its controls are laid out again.
    void relayout() override;
    // Files dropped onto the page (or onto a control of it that takes no drops itself), by their full
    // paths. The page takes drops from acceptFiles(true) on.
    std::function<void(Control& sender, const std::vector<std::string>& paths)> onDropFiles;
    void acceptFiles(bool accept);
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    PageControl& pageControl_;
};

} // namespace tolmarin::toolkit
