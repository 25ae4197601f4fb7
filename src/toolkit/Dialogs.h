#pragma once
// Modal dialogs: message dialogs captioned by kind, the system's file dialogs (one with a picture
// preview pane) and the folder picker, all through the system's wide functions: texts go in as
// UTF-8, and chosen paths come back as the system gives them.
#include "graphics/Bitmap.h"
#include "toolkit/Handle.h"

#include <windows.h>

#include <commdlg.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tolmarin::toolkit {

enum class MessageKind { Warning, Information };
enum class MessageButtons { Ok, YesNo };
enum class ModalResult { Ok, Yes, No, Cancel };

// A modal message box captioned "警告" or "情報" by kind, with the kind's icon and the buttons "OK" or
// "はい(&Y)" and "いいえ(&N)".
// autoClose: a box with one OK button closes by itself after that time, as if OK had been pressed,
// counting the seconds down in a line under the text; zero waits for the user.
ModalResult MessageDlg(HWND owner, const std::string& text, MessageKind kind, MessageButtons buttons,
                       std::chrono::milliseconds autoClose = {});
// The system's message box with the toolkit's button labels; MessageBox's result.
int showMessageBox(HWND owner, const std::string& text, const std::wstring& caption, UINT style,
                   std::chrono::milliseconds autoClose = {});
// How a message box's hook is set (the one that labels its buttons): the system's SetWindowsHookExW,
// which a test replaces by one that fails, as the system's may.
extern decltype(&SetWindowsHookExW) setMessageBoxHook;

// "label|pattern|label|pattern" as the system's double-NUL-terminated filter; whole characters, so a
// trail byte 0x7C is no separator.
std::string fileDialogFilter(const std::string& filter);

struct FileDialogArgs {
    std::string defaultExt; // without the dot
    std::string filter;     // "label|pattern|..."
    DWORD options = 0;      // OFN_* flags
};

// The system's file-open dialog, run through its wide functions so that every name shows and is chosen
// as it is. fileName is the name shown at the start; path is the chosen full path after a successful
// run, as the system gives it.
class OpenDialog {
public:
    explicit OpenDialog(FileDialogArgs args) : args_(std::move(args)) {}
    virtual ~OpenDialog() = default;
    // For a filter known only when the dialog is first wanted.
    void setFilter(std::string filter) { args_.filter = std::move(filter); }
    std::string fileName;
    // The folder the dialog opens in; "" leaves the system's choice (the folder the process last used).
    std::string initialFolder;
    std::wstring path;
    // Runs modally; false when the user cancels.
    bool execute(HWND owner);

protected:
    virtual void prepare(OPENFILENAMEW& ofn) {}
    virtual bool run(OPENFILENAMEW& ofn);

private:
    FileDialogArgs args_;
};

// What the preview pane shows: the picture fitted into the pane, and the picture's own extents for the
// size line.
struct PicturePreview {
    Bitmap bitmap;
    int width = 0;
    int height = 0;
};

// The file-open dialog with a pane that previews the selected picture, shrunk to fit.
class OpenPictureDialog : public OpenDialog {
public:
    using OpenDialog::OpenDialog;
    // Reads a picture for the preview, fitted into the pane's inner size (a large picture need never be
    // held whole); nothing when the file shows no picture. Errors show nothing.
    std::function<std::optional<PicturePreview>(const std::string& path, int paneWidth, int paneHeight)>
        loadPreview;

protected:
    void prepare(OPENFILENAMEW& ofn) override;

private:
    static UINT_PTR CALLBACK hookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void selectionChanged(HWND dialog);
    void drawPreview(const DRAWITEMSTRUCT& item);
    GlobalMemory templateMemory_;
    std::optional<PicturePreview> preview_;
};

// The system's file-save dialog.
class SaveDialog : public OpenDialog {
public:
    using OpenDialog::OpenDialog;

protected:
    bool run(OPENFILENAMEW& ofn) override;
};

// The preview pane's controls in the picture dialog's extra template.
constexpr int kPreviewPaneId = 0x0501;
constexpr int kPreviewSizeId = 0x0502;

// A folder chosen, starting at startFolder, with the title given: from Vista on in the system's folder
// picker (the common item dialog in its folder mode: address bar, search, paths of any length), on XP
// in the shell's tree browser. The chosen folder's file-system path as the system gives it, or "" when
// the user cancels or the chosen item has no file-system path.
std::wstring BrowseForFolder(HWND owner, const std::string& title, const std::string& startFolder);

} // namespace tolmarin::toolkit
