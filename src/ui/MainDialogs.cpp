#include "ui/MainDialogs.h"

#include "graphics/Picture.h"
#include "pictures/Preview.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/win32/WideText.h"
#include "toolkit/Application.h"

namespace tolmarin {

using toolkit::MessageButtons;
using toolkit::MessageKind;

MainDialogs::MainDialogs(toolkit::Application& application, FileSystem& files)
    : OpenPictureDialog1(
          {.defaultExt = "bmp",
           .filter = "ビットマップ(*.bmp)|*.bmp",
           .options = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING}),
      OpenDialog1({.defaultExt = "gif",
                   .filter = "GIF|*.gif",
                   .options = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING}),
      SaveDialog1({.defaultExt = "gif",
                   .filter = "GIF|*.gif",
                   .options = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING}),
      application_(application) {
    // The pane shows bitmaps; other pictures and files that do not load show nothing.
    // A bitmap is shrunk to the pane while it is read, as the window's previews are, so a huge picture
    // neither freezes the dialog nor fills the memory; one whose header says too large is refused before
    // any pixel is read.
    OpenPictureDialog1.loadPreview = [&files](const std::string& path, int paneWidth,
                                              int paneHeight) -> std::optional<toolkit::PicturePreview> {
        if (pictureKindOf(path) != PictureKind::Bitmap) return std::nullopt;
        const std::unique_ptr<FileReader> file = files.openFile(path);
        if (!file) return std::nullopt;
        toolkit::PicturePreview preview;
        preview.bitmap = loadFitted(*file, [&](int width, int height) {
            preview.width = width;
            preview.height = height;
            return fitPreview(width, height, paneWidth, paneHeight);
        });
        return preview;
    };
}

void MainDialogs::warning(const std::string& text) {
    toolkit::MessageDlg(application_.ownerWindow(), text, MessageKind::Warning, MessageButtons::Ok,
                        application_.boxAutoClose());
}

void MainDialogs::information(const std::string& text) {
    toolkit::MessageDlg(application_.ownerWindow(), text, MessageKind::Information, MessageButtons::Ok,
                        application_.boxAutoClose());
}

bool MainDialogs::confirm(const std::string& text) {
    return toolkit::MessageDlg(application_.ownerWindow(), text, MessageKind::Warning,
                               MessageButtons::YesNo) == toolkit::ModalResult::Yes;
}

bool MainDialogs::open(toolkit::OpenDialog& dialog, const std::string& presetName, std::string& chosen) {
    dialog.fileName = presetName;
    if (!dialog.execute(application_.ownerWindow())) return false;
    chosen = narrow(dialog.path);
    return true;
}

bool MainDialogs::openPicture(std::string& chosen) { return open(OpenPictureDialog1, "", chosen); }

bool MainDialogs::openGif(std::string& chosen) { return open(OpenDialog1, "", chosen); }

bool MainDialogs::saveGif(const std::string& presetName, std::string& chosen) {
    return open(SaveDialog1, presetName, chosen);
}

std::string MainDialogs::BrowseForFolder(const std::string& title, const std::string& startFolder) {
    const std::wstring chosen = toolkit::BrowseForFolder(application_.ownerWindow(), title, startFolder);
    return narrow(chosen);
}

} // namespace tolmarin
