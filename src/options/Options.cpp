#include "options/Options.h"

#include "pictures/PictureLists.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "platform/System.h"
#include "platform/Unicode.h"
#include "view/MainView.h"

namespace tolmarin {

bool leaveOptionsPage(MainView& view, Services& services) {
    const struct {
        TextControl& edit;
        const char* missing;
        const char* unreadable;
    } folders[] = {
        {view.edtDesktopFileDir, "デスクトップに指定されたディレクトリは存在しません。",
         "デスクトップに指定されたディレクトリの名前には読み取れない文字があります。"},
        {view.edtMsgrFileDir, "メッセンジャーに指定されたディレクトリは存在しません。",
         "メッセンジャーに指定されたディレクトリの名前には読み取れない文字があります。"},
        {view.edtIEToolbarFileDir, "IEツールバーに指定されたディレクトリは存在しません。",
         "IEツールバーに指定されたディレクトリの名前には読み取れない文字があります。"},
    };
    // Only the first missing folder is reported; the page stays, with the focus in that folder's edit, so
    // that the user can correct it. A folder read from bytes that spell no text of the settings file's
    // code page (a file from a system of another code page) shows U+FFFD where it could not be read:
    // it is not that the folder is gone, and the warning says so.
    for (const auto& folder : folders) {
        const std::string text = folder.edit.text();
        if (!services.files.directoryExists(text)) {
            services.dialogs.warning(text.find(kUnreadable) == std::string::npos ? folder.missing
                                                                                 : folder.unreadable);
            folder.edit.setFocus();
            return false;
        }
    }
    BuildPictureLists(view, services);
    return true;
}

std::string browseStartFolder(const std::string& editText) {
    return utf8Text().endsWith(editText, '\\') ? ExtractFileDir(editText) : editText;
}

void browseFolderInto(TextControl& edit, const std::string& title, Services& services) {
    const std::string chosen = services.dialogs.BrowseForFolder(title, browseStartFolder(edit.text()));
    if (!chosen.empty()) edit.setText(chosen);
}

// The addresses of the about page, kept in this one place.
std::string homePageAddress() { return "https://tolmarin.example.org/"; }
std::string mailAddress() { return "support@tolmarin.example.org"; }
std::string copyrightNotice() { return "Copyright (C) 2026 Tolmarin Project"; }

void openHomePage(Services& services, const std::string& lblUrlText) { services.shell.open(lblUrlText); }

void openMailTo(Services& services, const std::string& lblMailToText) {
    services.shell.open("mailto:" + lblMailToText);
}

} // namespace tolmarin
