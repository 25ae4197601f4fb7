#pragma once
// The window's controls as the program's logic sees them (view/): each adapter lends one toolkit
// control to the logic's interface, so that the toolkit knows nothing of the logic and the logic nothing
// of Win32.
#include "toolkit/Form.h"
#include "toolkit/PageControl.h"
#include "toolkit/StdControls.h"
#include "view/Controls.h"

#include <functional>
#include <string>

namespace tolmarin {

// A list box and the folder its bare entries were found in. The window's own showings of a list's
// selection reach the handler it binds to onClick, with their reason; the user's clicks reach the list
// box's own click event.
class ListBoxView final : public ListControl {
public:
    explicit ListBoxView(toolkit::ListBox& box) : box_(box) {}
    std::function<void(ClickReason reason)> onClick;

    void clear() override { box_.clear(); }
    void add(const std::string& entry) override { box_.add(entry); }
    void addAll(std::vector<std::string> entries) override { box_.addAll(std::move(entries)); }
    int count() const override { return box_.count(); }
    std::string item(int index) const override { return box_.item(index); }
    int indexOf(const std::string& text) const override { return box_.indexOf(text); }
    int itemIndex() const override { return box_.itemIndex(); }
    void setItemIndex(int index) override { box_.setItemIndex(index); }
    void assign(const ListControl& other) override {
        std::vector<std::string> entries;
        entries.reserve(static_cast<std::size_t>(other.count()));
        for (int i = 0; i < other.count(); ++i)
            entries.push_back(other.item(i));
        box_.assign(std::move(entries));
        entryFolder_ = other.entryFolder();
    }
    void click(ClickReason reason) override {
        if (onClick) onClick(reason);
    }
    std::string entryFolder() const override { return entryFolder_; }
    void setEntryFolder(const std::string& folder) override { entryFolder_ = folder; }

private:
    toolkit::ListBox& box_;
    std::string entryFolder_;
};

class EditView final : public TextControl {
public:
    explicit EditView(toolkit::Edit& edit) : edit_(edit) {}
    std::string text() const override { return edit_.text(); }
    void setText(const std::string& text) override { edit_.setText(text); }
    void setFocus() override { edit_.setFocus(); }

private:
    toolkit::Edit& edit_;
};

class CheckBoxView final : public CheckControl {
public:
    explicit CheckBoxView(toolkit::CheckBox& box) : box_(box) {}
    bool checked() const override { return box_.checked(); }
    void setChecked(bool checked) override { box_.setChecked(checked); }
    bool enabled() const override { return IsWindowEnabled(box_.handle()) != FALSE; }
    void setEnabled(bool enabled) override { EnableWindow(box_.handle(), enabled); }

private:
    toolkit::CheckBox& box_;
};

// A notice label shown in place of its page's prompt label.
class NoticeView final : public NoticeControl {
public:
    NoticeView(toolkit::Label& notice, toolkit::Label& prompt) : notice_(notice), prompt_(prompt) {}
    std::string text() const override { return notice_.caption(); }
    void setText(const std::string& text) override {
        notice_.setCaption(text);
        notice_.setVisible(!text.empty());
        prompt_.setVisible(text.empty());
    }

private:
    toolkit::Label& notice_;
    toolkit::Label& prompt_;
};

// A combo box's or a page control's selection by index.
template <typename IndexedControl> class IndexView final : public IndexControl {
public:
    explicit IndexView(IndexedControl& control) : control_(control) {}
    int itemIndex() const override { return control_.itemIndex(); }
    void setItemIndex(int index) override { control_.setItemIndex(index); }

private:
    IndexedControl& control_;
};

// A combo box whose items the logic gives, shown and hidden with its label.
class ChoiceView final : public ChoiceControl {
public:
    ChoiceView(toolkit::ComboBox& box, toolkit::Label& label) : box_(box), label_(label) {}
    int itemIndex() const override { return box_.itemIndex(); }
    void setItemIndex(int index) override { box_.setItemIndex(index); }
    void setItems(const std::vector<std::string>& items) override { box_.setItems(items); }
    void setShown(bool shown) override {
        for (toolkit::Control* control :
             {static_cast<toolkit::Control*>(&box_), static_cast<toolkit::Control*>(&label_)})
            ShowWindow(control->handle(), shown ? SW_SHOW : SW_HIDE);
    }

private:
    toolkit::ComboBox& box_;
    toolkit::Label& label_;
};

class FormPlacement final : public WindowPlacement {
public:
    explicit FormPlacement(toolkit::Form& form) : form_(form) {}
    int left() const override { return form_.left(); }
    int top() const override { return form_.top(); }
    void setLeft(int left) override { form_.setLeft(left); }
    void setTop(int top) override { form_.setTop(top); }

private:
    toolkit::Form& form_;
};

} // namespace tolmarin
