/*
 * In-memory controls implementing the view's control interfaces with public fields, so tests set
 * state directly and read back what the program did. Each index setter turns an out-of-range index
 * into -1, meaning nothing selected. MemoryMainWindow owns one of each main-window control in its
 * design-time state and builds a MainView from them, with cbMonitor pointing at its own member, so
 * the window must outlive any view it returns.
 */
#pragma once
// The window's controls held in memory, for tests of the program's logic.
#include "platform/CodePage.h"
#include "view/MainView.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tolmarin::testing {

class MemoryList : public ListControl {
public:
    std::vector<std::string> items;
    int selected = -1;
    int clicks = 0;
    std::vector<ClickReason> clickReasons; // of every click, in order
    // Runs on every click, after the counters are updated.
    std::function<void(MemoryList&)> onClick;
    std::string folder; // the folder the bare entries were found in

    // Drops the selection but keeps folder.
    void clear() override { items.clear(), selected = -1; }
    void add(const std::string& entry) override { items.push_back(entry); }
    int count() const override { return static_cast<int>(items.size()); }
    // at() throws std::out_of_range for any bad index; a negative one becomes huge when cast.
    std::string item(int index) const override { return items.at(static_cast<std::size_t>(index)); }
    int indexOf(const std::string& text) const override {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (utf8Text().sameText(items[i], text)) return static_cast<int>(i);
        return -1;
    }
    int itemIndex() const override { return selected; }
    // With three items, setItemIndex(3) deselects instead of keeping the old selection.
    void setItemIndex(int index) override { selected = index >= 0 && index < count() ? index : -1; }
    // Copies through the interface, so any ListControl works as the source. The selection resets
    // while clicks and onClick are kept.
    void assign(const ListControl& other) override {
        items.clear();
        for (int i = 0; i < other.count(); ++i)
            items.push_back(other.item(i));
        selected = -1;
        folder = other.entryFolder();
    }
    void click(ClickReason reason) override {
        ++clicks;
        // Counted and recorded before onClick, so a handler sees its own click.
        clickReasons.push_back(reason);
        if (onClick) onClick(*this);
    }
    std::string entryFolder() const override { return folder; }
    void setEntryFolder(const std::string& entryFolder) override { folder = entryFolder; }
};

class MemoryText : public TextControl {
public:
    explicit MemoryText(std::string initial = {}) : value(std::move(initial)) {}
    std::string value;
    std::string text() const override { return value; }
    void setText(const std::string& text) override { value = text; }
    // Set by setFocus and never cleared.
    bool focused = false;
    void setFocus() override { focused = true; }
};

class MemoryCheck : public CheckControl {
public:
    explicit MemoryCheck(bool initial = false) : value(initial) {}
    bool value;
    bool checked() const override { return value; }
    void setChecked(bool checked) override { value = checked; }
    bool isEnabled = true;
    bool enabled() const override { return isEnabled; }
    void setEnabled(bool enabled) override { isEnabled = enabled; }
};

class MemoryNotice : public NoticeControl {
public:
    std::string value;
    std::string text() const override { return value; }
    void setText(const std::string& text) override { value = text; }
};

class MemoryIndex : public IndexControl {
public:
    // The initial index is taken as given, without the range check setItemIndex applies.
    explicit MemoryIndex(int itemCount, int initial = -1) : itemCount(itemCount), value(initial) {}
    int itemCount;
    int value;
    int itemIndex() const override { return value; }
    void setItemIndex(int index) override { value = index >= 0 && index < itemCount ? index : -1; }
};

class MemoryChoice : public ChoiceControl {
public:
    std::vector<std::string> items;
    int value = -1;
    bool shown = false;
    int itemIndex() const override { return value; }
    void setItemIndex(int index) override {
        value = index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
    }
    // New items always clear the selection.
    void setItems(const std::vector<std::string>& newItems) override { items = newItems, value = -1; }
    void setShown(bool show) override { shown = show; }
};

class MemoryPlacement : public WindowPlacement {
public:
    // The window's starting position until the program moves it.
    int x = 100, y = 80;
    int left() const override { return x; }
    int top() const override { return y; }
    void setLeft(int left) override { x = left; }
    void setTop(int top) override { y = top; }
};

// Every control of the main window, with the design-time state of the window.
struct MemoryMainWindow {
    MemoryPlacement window;
    // Six pages, with the first one shown.
    MemoryIndex pageMain{6, 0};
    MemoryList lbDesktopFile, lbMsgrFile, lbMsgrLogoFile, lbIEToolbarFile;
    // Three styles, none chosen.
    MemoryIndex cbWallpaperStyle{3, -1};
    // Each text starts as its control's name.
    MemoryText edtDesktopFileDir{"edtDesktopFileDir"};
    MemoryText edtMsgrFileDir{"edtMsgrFileDir"};
    MemoryText edtIEToolbarFileDir{"edtIEToolbarFileDir"};
    MemoryText edtMsgrPath{"edtMsgrPath"};
    // The save-wallpaper box starts checked; the permit boxes start unchecked.
    MemoryCheck chkSaveWallpaper{true};
    MemoryCheck chkPermitChangeDesk, chkPermitChangeMsgr, chkPermitChangeIETbar;
    MemoryChoice cbMonitor;
    MemoryNotice lblMsgrAbsent, lblIEToolbarAbsent;

    MainView view() {
        MainView view{window,
                      pageMain,
                      lbDesktopFile,
                      lbMsgrFile,
                      lbMsgrLogoFile,
                      lbIEToolbarFile,
                      cbWallpaperStyle,
                      edtDesktopFileDir,
                      edtMsgrFileDir,
                      edtIEToolbarFileDir,
                      edtMsgrPath,
                      chkSaveWallpaper,
                      chkPermitChangeDesk,
                      chkPermitChangeMsgr,
                      chkPermitChangeIETbar,
                      lblMsgrAbsent,
                      lblIEToolbarAbsent};
        view.cbMonitor = &cbMonitor;
        return view;
    }
};

} // namespace tolmarin::testing
