#include "ui/MainDialogs.h"

#include "graphics/Picture.h"
#include "graphics/PictureSource.h"
#include "pictures/Preview.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/win32/AnsiPath.h"
#include "toolkit/Application.h"

namespace tolmarin {

using toolkit::MessageButtons;
using toolkit::MessageKind;

namespace {

// The kinds the desktop of Windows Vista and later takes: all of them in one filter, then each kind.
constexpr char kDesktopPictureFilter[] =
    "画像ファイル(*.bmp;*.dib;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;*.tif;*.tiff)|"
    "*.bmp;*.dib;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;*.tif;*.tiff|"
    "ビットマップ(*.bmp;*.dib)|*.bmp;*.dib|"
    "JPEG(*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|"
    "PNG(*.png)|*.png|"
    "GIF(*.gif)|*.gif|"
    "TIFF(*.tif;*.tiff)|*.tif;*.tiff";

constexpr DWORD kOpenOptions = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;

} // namespace

MainDialogs::MainDialogs(toolkit::Application& application, FileSystem& files, bool everyDesktopKind,
                         PictureDecoder* pictures)
    : OpenPictureDialog1(
          {.defaultExt = "bmp", .filter = ansi("ビットマップ(*.bmp)|*.bmp"), .options = kOpenOptions}),
      desktopPictureDialog(
          {.defaultExt = "jpg", .filter = ansi(kDesktopPictureFilter), .options = kOpenOptions}),
      OpenDialog1({.defaultExt = "gif",
                   .filter = "GIF|*.gif",
                   .options = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING}),
      SaveDialog1({.defaultExt = "gif",
                   .filter = "GIF|*.gif",
                   .options = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING}),
      application_(application), everyDesktopKind_(everyDesktopKind) {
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
        const PictureKind kind = pictureKindOf(path);
        if (kind == PictureKind::Encoded && pictures && pictures->present()) {
            const std::unique_ptr<PictureSource> source = pictures->open(path);
            preview.bitmap = loadFitted(*source, fit);
            return preview;
        }
        if (kind != PictureKind::Bitmap) return std::nullopt;
        const std::unique_ptr<FileReader> file = files.openFile(path);
        if (!file) return std::nullopt;
        preview.bitmap = loadFitted(*file, fit);
        return preview;
    };
    desktopPictureDialog.loadPreview = OpenPictureDialog1.loadPreview;
}

void MainDialogs::warning(const std::string& text) {
    toolkit::MessageDlg(application_.ownerWindow(), text, MessageKind::Warning, MessageButtons::Ok);
}

void MainDialogs::information(const std::string& text) {
    toolkit::MessageDlg(application_.ownerWindow(), text, MessageKind::Information, MessageButtons::Ok);
}

bool MainDialogs::confirm(const std::string& text) {
    return toolkit::MessageDlg(application_.ownerWindow(), text, MessageKind::Warning,
                               MessageButtons::YesNo) == toolkit::ModalResult::Yes;
}

namespace {

// Paths are kept in the code page. A name it cannot spell ("☕", or "é" on a Japanese system) is taken by
// its short name, which reaches the same file; without one it is refused in so many words, never put
// in as a "?" or a look-alike that names another file or none.
std::optional<std::string> spelledPath(const std::wstring& path, MainDialogs& dialogs, const char* refusal) {
    std::optional<std::string> spelled = ansiPath(path);
    if (!spelled) dialogs.warning(ansi(refusal));
    return spelled;
}

constexpr char kFileRefused[] = "選択したファイルの名前には、このプログラムで扱えない文字が含まれているため、"
                                "使用できません。\r\nファイルの名前を変えてから、もう一度選んでください。";
constexpr char kFolderRefused[] =
    "選択したフォルダの名前には、このプログラムで扱えない文字が含まれているため、"
    "使用できません。\r\nフォルダの名前を変えてから、もう一度選んでください。";

} // namespace

bool MainDialogs::open(toolkit::OpenDialog& dialog, const std::string& presetName, std::string& chosen) {
    dialog.fileName = presetName;
    if (!dialog.execute(application_.ownerWindow())) return false;
    const std::optional<std::string> path = spelledPath(dialog.path, *this, kFileRefused);
    if (!path) return false;
    chosen = *path;
    return true;
}

bool MainDialogs::openPicture(std::string& chosen) { return open(OpenPictureDialog1, "", chosen); }

bool MainDialogs::openGif(std::string& chosen) { return open(OpenDialog1, "", chosen); }

bool MainDialogs::openDesktopPicture(std::string& chosen) {
    return open(everyDesktopKind_ ? desktopPictureDialog : OpenPictureDialog1, "", chosen);
}

bool MainDialogs::saveGif(const std::string& presetName, std::string& chosen) {
    return open(SaveDialog1, presetName, chosen);
}

std::string MainDialogs::BrowseForFolder(const std::string& title, const std::string& startFolder) {
    const std::wstring chosen = toolkit::BrowseForFolder(application_.ownerWindow(), title, startFolder);
    if (chosen.empty()) return {};
    return spelledPath(chosen, *this, kFolderRefused).value_or(std::string());
}

} // namespace tolmarin
