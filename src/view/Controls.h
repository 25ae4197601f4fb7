#pragma once
// What the program's logic needs of the window's controls. The window implements these over real
// controls; tests implement them over memory (tests/support). The controls hold the program's state.
#include <string>
#include <vector>

namespace tolmarin {

// Why a list's click notification is raised: the user picked the entry selected now, or the program
// shows a selection the user did not pick just now (the pictures in use as the lists are built, the
// selection that a cancelled browse leaves as it was).
enum class ClickReason { UserPicked, ProgramShows };

class ListControl {
public:
    virtual ~ListControl() = default;
    virtual void clear() = 0; // removes all entries; nothing selected afterwards
    virtual void add(const std::string& entry) = 0;
    // Appends the entries in order, as add would one by one (a real list box takes them in one update,
    // and keeps the texts it is given).
    virtual void addAll(std::vector<std::string> entries) {
        for (const std::string& entry : entries)
            add(entry);
    }
    virtual int count() const = 0;
    virtual std::string item(int index) const = 0;
    // Index of the first entry equal to text ignoring letter case (whole characters), or -1.
    virtual int indexOf(const std::string& text) const = 0;
    virtual int itemIndex() const = 0;
    // An index that names no entry leaves nothing selected. Never raises the click notification.
    virtual void setItemIndex(int index) = 0;
    // Replaces the entries by a copy of other's, with the folder they were found in; nothing selected
    // afterwards.
    virtual void assign(const ListControl& other) = 0;
    // Raises the list's click notification: the handler bound to it runs with this list as sender, told
    // why.
    virtual void click(ClickReason reason) = 0;

    // The folder the list's bare entries were found in: its folder text as it stood when the list was
    // built. An entry names the file it was listed from, also after that text has been edited.
    virtual std::string entryFolder() const = 0;
    virtual void setEntryFolder(const std::string& folder) = 0;
};

class TextControl {
public:
    virtual ~TextControl() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    // Puts the keyboard focus in the control, its text selected, so that the user can correct it.
    virtual void setFocus() = 0;
};

class CheckControl {
public:
    virtual ~CheckControl() = default;
    virtual bool checked() const = 0;
    virtual void setChecked(bool checked) = 0; // runs no handler
    // A disabled box keeps its tick but cannot be changed.
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

// A line a page shows in place of its prompt; an empty text shows the prompt again.
class NoticeControl {
public:
    virtual ~NoticeControl() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

// A combo box's or a page control's selection by index; -1 is none. An index outside the items
// leaves none selected.
class IndexControl {
public:
    virtual ~IndexControl() = default;
    virtual int itemIndex() const = 0;
    virtual void setItemIndex(int index) = 0; // runs no handler (no page-change check)
};

// A combo box whose items the logic gives, hidden while it offers no choice.
class ChoiceControl : public IndexControl {
public:
    virtual void setItems(const std::vector<std::string>& items) = 0; // nothing selected afterwards
    virtual void setShown(bool shown) = 0;
};

// The window's outer top-left corner in screen pixels.
class WindowPlacement {
public:
    virtual ~WindowPlacement() = default;
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual void setLeft(int left) = 0;
    virtual void setTop(int top) = 0;
};

// Modal message dialogs and the file and folder dialogs, as the program's logic asks for them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void warning(const std::string& text) = 0;     // caption "警告", one OK button
    virtual void information(const std::string& text) = 0; // caption "情報", one OK button
    virtual bool confirm(const std::string& text) = 0;     // warning with はい/いいえ; true for Yes
    // The bitmap dialog (with preview) and the GIF dialog, file name cleared, opened in startFolder (""
    // leaves the system's choice). The chosen file's full path, every character as the system gives it,
    // or nothing when cancelled.
    virtual bool openPicture(const std::string& startFolder, std::string& chosen) = 0;
    virtual bool openGif(const std::string& startFolder, std::string& chosen) = 0;
    // The desktop page's picture dialog: every kind the desktop takes (the bitmap dialog where that is
    // bitmaps only).
    virtual bool openDesktopPicture(const std::string& startFolder, std::string& chosen) {
        return openPicture(startFolder, chosen);
    }
    // The picture dialog of the conversion page: every kind the program reads (bitmaps only where the
    // system cannot decode the others).
    virtual bool openAnyPicture(std::string& chosen) { return openPicture("", chosen); }
    // The GIF save dialog with its file name preset; asks before overwriting.
    virtual bool saveGif(const std::string& presetName, std::string& chosen) = 0;
    // The shell's folder browser; the chosen folder's path, every character as the system gives it, or
    // "" when cancelled or not a file-system folder.
    virtual std::string BrowseForFolder(const std::string& title, const std::string& startFolder) = 0;
};

} // namespace tolmarin
