#pragma once
// The program's modal dialogs: message dialogs by kind, the three file dialogs of the main window
// (bitmaps with a preview pane, GIF files, saving a GIF backup) and the folder browser.
#include "toolkit/Dialogs.h"
#include "view/Controls.h"

namespace tolmarin {

namespace toolkit {
class Application;
}

class FileSystem;
class PictureDecoder;

class MainDialogs : public Dialogs {
public:
    // The picture dialogs' previews read pictures through files. everyDesktopKind: the desktop takes
    // JPEG, PNG, GIF and TIFF pictures as well as bitmaps, and its dialog offers them.
    // pictures, when given, decodes JPEG, PNG, GIF and TIFF pictures for the previews.
    MainDialogs(toolkit::Application& application, FileSystem& files, bool everyDesktopKind = false,
                PictureDecoder* pictures = nullptr);

    // Bitmaps, then every file, with a preview of the selected picture.
    toolkit::OpenPictureDialog OpenPictureDialog1;
    // Every kind of picture the desktop takes, all of them first, then each kind alone, then every file,
    // with a preview.
    toolkit::OpenPictureDialog desktopPictureDialog;
    // GIF pictures for Messenger.
    toolkit::OpenDialog OpenDialog1;
    // Where a Messenger picture is backed up.
    toolkit::SaveDialog SaveDialog1;

    void warning(const std::string& text) override;
    void information(const std::string& text) override;
    bool confirm(const std::string& text) override;
    bool openPicture(const std::string& startFolder, std::string& chosen) override;
    bool openGif(const std::string& startFolder, std::string& chosen) override;
    bool openDesktopPicture(const std::string& startFolder, std::string& chosen) override;
    bool openAnyPicture(std::string& chosen) override;
    bool saveGif(const std::string& presetName, std::string& chosen) override;
    std::string BrowseForFolder(const std::string& title, const std::string& startFolder) override;

private:
    bool open(toolkit::OpenDialog& dialog, const std::string& startFolder, const std::string& presetName,
              std::string& chosen);
    toolkit::Application& application_;
    // The desktop's picture dialog, its filter made once, when first wanted: it asks the system's decoders,
    // which neither an unattended run nor a start needs.
    toolkit::OpenPictureDialog& desktopDialog();
    bool everyDesktopKind_;
    PictureDecoder* pictures_;
    bool desktopFilterMade_ = false;
};

} // namespace tolmarin
