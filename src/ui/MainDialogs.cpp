#include "ui/MainDialogs.h"

#include "graphics/Picture.h"
#include "graphics/PictureSource.h"
#include "pictures/Preview.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/win32/WideText.h"
#include "toolkit/Application.h"

namespace tolmarin {

using toolkit::MessageButtons;
using toolkit::MessageKind;

namespace {

// The kinds the desktop of Windows Vista and later takes (those of the system's decoders): all of them in
// one filter, then bitmaps, then every file (a picture named by an extension of its own).
std::string desktopPictureFilter(const std::vector<std::string>& kinds) {
    std::string patterns;
    for (const std::string& kind : kinds)
        patterns += (patterns.empty() ? "*." : ";*.") + kind;
    return "画像ファイル(" + patterns + ")|" + patterns +
           "|ビットマップ(*.bmp;*.dib)|*.bmp;*.dib|すべてのファイル (*.*)|*.*";
}

const std::vector<std::string>& decoderExtensionsOf(bool everyDesktopKind, PictureDecoder* pictures) {
    static const std::vector<std::string> none;
    return everyDesktopKind && pictures ? pictures->decoderExtensions() : none;
}

constexpr DWORD kOpenOptions = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;

} // namespace

MainDialogs::MainDialogs(toolkit::Application& application, FileSystem& files, bool everyDesktopKind,
                         PictureDecoder* pictures)
    : OpenPictureDialog1({.defaultExt = "bmp",
                          .filter = "ビットマップ(*.bmp)|*.bmp|すべてのファイル (*.*)|*.*",
                          .options = kOpenOptions}),
      // Its filter, which asks the system's decoders, is made when it is first opened (desktopDialog).
      desktopPictureDialog({.defaultExt = "jpg", .filter = "", .options = kOpenOptions}),
      OpenDialog1({.defaultExt = "gif",
                   .filter = "GIF|*.gif",
                   .options = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING}),
      SaveDialog1({.defaultExt = "gif",
                   .filter = "GIF|*.gif",
                   .options = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING}),
      application_(application), everyDesktopKind_(everyDesktopKind), pictures_(pictures) {
    // The pane shows bitmaps, and the pictures the system's imaging component decodes; other pictures
    // and files that do not load show nothing. A picture is shrunk to the pane as the window's previews
    // are: a bitmap while it is read, so a huge picture neither freezes the dialog nor fills the memory;
    // one whose header says too large is refused before any pixel is read.
    OpenPictureDialog1.loadPreview = [&files,
                                      pictures](const std::string& path, int paneWidth,
                                                int paneHeight) -> std::optional<toolkit::PicturePreview> {
        toolkit::PicturePreview preview;
        const auto fit = [&](int width, int height) {
            preview.width = width;
            preview.height = height;
            return fitPreview(width, height, paneWidth, paneHeight);
        };
        // Without the imaging component an encoded picture shows nothing, as other kinds do.
        if (pictureKindOf(path) == PictureKind::Encoded && !(pictures && pictures->present()))
            return std::nullopt;
        std::optional<Bitmap> bitmap = loadFittedPicture(path, files, pictures, fit);
        if (!bitmap) return std::nullopt;
        preview.bitmap = std::move(*bitmap);
        return preview;
    };
    desktopPictureDialog.loadPreview = OpenPictureDialog1.loadPreview;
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

bool MainDialogs::open(toolkit::OpenDialog& dialog, const std::string& startFolder,
                       const std::string& presetName, std::string& chosen) {
    dialog.fileName = presetName;
    dialog.initialFolder = startFolder;
    if (!dialog.execute(application_.ownerWindow())) return false;
    chosen = narrow(dialog.path);
    return true;
}

bool MainDialogs::openPicture(const std::string& startFolder, std::string& chosen) {
    return open(OpenPictureDialog1, startFolder, "", chosen);
}

bool MainDialogs::openGif(const std::string& startFolder, std::string& chosen) {
    return open(OpenDialog1, startFolder, "", chosen);
}

toolkit::OpenPictureDialog& MainDialogs::desktopDialog() {
    if (!desktopFilterMade_) {
        desktopPictureDialog.setFilter(desktopPictureFilter(
            desktopPictureExtensions(decoderExtensionsOf(everyDesktopKind_, pictures_))));
        desktopFilterMade_ = true;
    }
    return desktopPictureDialog;
}

bool MainDialogs::openDesktopPicture(const std::string& startFolder, std::string& chosen) {
    return open(everyDesktopKind_ ? desktopDialog() : OpenPictureDialog1, startFolder, "", chosen);
}

bool MainDialogs::openAnyPicture(std::string& chosen) {
    return open(pictures_ && pictures_->present() ? desktopDialog() : OpenPictureDialog1, "", "", chosen);
}

bool MainDialogs::saveGif(const std::string& presetName, std::string& chosen) {
    return open(SaveDialog1, "", presetName, chosen);
}

std::string MainDialogs::BrowseForFolder(const std::string& title, const std::string& startFolder) {
    const std::wstring chosen = toolkit::BrowseForFolder(application_.ownerWindow(), title, startFolder);
    return narrow(chosen);
}

} // namespace tolmarin
