#pragma once
// The standard controls of the window, each created from an argument struct in 96-DPI units:
//   Button ok(form, {.caption = "OK", .bounds96 = {196, 280, 89, 21}, .tabOrder = 1, .isDefault = true});
#include "toolkit/Control.h"

#include <string>
#include <vector>

namespace tolmarin::toolkit {

class HintManager;

// Height of a line of text in the window's font, descenders included.
int fontLineHeight(HWND window);

struct ButtonArgs {
    std::string caption;
    Bounds96 bounds96;
    int tabOrder = -1;
    bool isDefault = false; // Enter presses it unless another button has the focus
    bool isCancel = false;  // Esc presses it
};

class Button : public Control {
public:
    Button(Control& parent, const ButtonArgs& args);
    NotifyEvent onClick;
    // Fires the click event as a user's click does (errors are not caught here).
    void click();
    void setDefaultLook(bool isDefault) override;
    ButtonRole buttonRole() const override { return role_; }
    wchar_t accelerator() const override { return acceleratorOf(caption()); }
    bool press() override;
    void reflectCommand(WORD code) override;

private:
    ButtonRole role_;
};

struct CheckBoxArgs {
    std::string caption;
    Bounds96 bounds96;
    int tabOrder = -1;
    bool checked = false;
};

class CheckBox : public Control {
public:
    CheckBox(Control& parent, const CheckBoxArgs& args);
    NotifyEvent onClick;
    bool checked() const;
    void setChecked(bool checked); // runs no handler
    wchar_t accelerator() const override { return acceleratorOf(caption()); }
    bool press() override;
    void reflectCommand(WORD code) override;
    HBRUSH reflectColour(HDC dc) override;
};

struct EditArgs {
    std::string text;
    Bounds96 bounds96;
    int tabOrder = -1;
};

class Edit : public Control {
public:
    Edit(Control& parent, const EditArgs& args);
    std::string text() const { return caption(); }
    void setText(const std::string& text) { setCaption(text); }
    // Entering an edit by keyboard selects its whole text.
    void setFocus() override;
};

struct LabelArgs {
    std::string caption;
    Bounds96 bounds96;
    Control* focusTarget = nullptr; // where the label's accelerator moves the focus
    bool link = false;              // blue text and the hand cursor
    bool bold = false;
    bool wrap = false; // the text breaks into lines within the bounds, which stay as laid out
};

// Static text. A label is at least as large as its text: the layout's size, grown where the text in the
// screen's font needs more, so that nothing is cut off.
class Label : public Control {
public:
    Label(Control& parent, const LabelArgs& args);
    // A label that has grown into the control below it (or to its right) moves up (or left) by as much,
    // where that place is free; elsewhere it keeps its place. Run once every sibling is in place: as its
    // form is first shown, and after the form was laid out at another density (laidOut).
    void keepClearOfNeighbours();
    void laidOut() override { keepClearOfNeighbours(); }
    NotifyEvent onClick;
    Control* focusTarget() const { return focusTarget_; }
    // For a target made after the label (a page's controls made when the page is first seen).
    void setFocusTarget(Control* target) { focusTarget_ = target; }
    bool isLink() const { return link_; }
    wchar_t accelerator() const override { return acceleratorOf(caption()); }
    bool press() override;
    void reflectCommand(WORD code) override;
    HBRUSH reflectColour(HDC dc) override;
    bool reflectSetCursor() override;

    void relayout() override;

private:
    void fitText();
    Control* focusTarget_;
    bool link_;
    bool bold_ = false;
    bool wrap_ = false;
};

struct ListBoxArgs {
    Bounds96 bounds96;
    int tabOrder = -1;
    int itemHeight96 = 12; // grown to a line of the font where that is higher
    bool showHint = false; // asks the application's hint handler while the cursor rests on it
};

// A list of text entries. The click event fires when the user changes the selection, and when the
// program raises it with click(); never when the program sets the selection.
class ListBox : public Control {
public:
    ListBox(Control& parent, const ListBoxArgs& args);
    ~ListBox() override;
    NotifyEvent onClick;

    void clear(); // nothing selected afterwards
    void add(const std::string& entry);
    // Appends the entries in one update: room reserved once, one conversion, one repaint; the list keeps
    // the texts it is given.
    void addAll(std::vector<std::string> entries);
    int count() const;
    std::string item(int index) const;
    const std::vector<std::string>& items() const { return items_; }
    // Index of the first entry equal to text ignoring letter case (whole characters), or -1.
    int indexOf(const std::string& text) const;
    int itemIndex() const;
    // An index that names no entry leaves nothing selected. Never fires the click event.
    void setItemIndex(int index);
    // Replaces the entries by the given ones; nothing selected afterwards.
    void assign(std::vector<std::string> entries);
    // Fires the click event as a user's change does.
    void click();

    // The entry whose rectangle holds the client point, or -1 (outside the client area or below the
    // last entry).
    int itemAtPos(POINT point) const;
    RECT itemRect(int index) const;
    // Width in pixels of a text in the list's font.
    int textWidth(const std::string& text) const;
    void reflectCommand(WORD code) override;
    bool showsHints() const override { return hints_ != nullptr; }
    void relayout() override;

private:
    int itemHeight96_ = 12;
    void send(const std::string& entry);

    std::vector<std::string> items_; // each entry exactly as added
    HintManager* hints_ = nullptr;   // the application's, when the list shows hints
};

struct GroupBoxArgs {
    std::string caption;
    Bounds96 bounds96;
};

// A frame with a caption around controls that belong together (the controls are its siblings).
class GroupBox : public Control {
public:
    GroupBox(Control& parent, const GroupBoxArgs& args);
    HBRUSH reflectColour(HDC dc) override;
};

struct ComboBoxArgs {
    Bounds96 bounds96; // the closed box
    int tabOrder = -1;
    std::vector<std::string> items;
    int itemHeight96 = 12; // grown to a line of the font where that is higher
};

// A drop-down list without typing; the selection by index.
class ComboBox : public Control {
public:
    ComboBox(Control& parent, const ComboBoxArgs& args);
    int count() const;
    std::string item(int index) const;
    int itemIndex() const;
    void setItemIndex(int index); // -1 or an index outside the items: none selected
    void add(const std::string& item);
    // Replaces the items, the list that drops down sized to show them all; nothing selected afterwards.
    void setItems(const std::vector<std::string>& items);
    // The user chose another item.
    NotifyEvent onChange;
    void reflectCommand(WORD code) override;
    void relayout() override;

private:
    // The items' and the closed box's heights at the form's density, for a list of this many items.
    void fitHeights(int items);
    void fitDroppedList(int items);
    int itemHeight96_ = 12;
};

} // namespace tolmarin::toolkit
