#include "pictures/PictureLists.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "platform/Registry.h"
#include "platform/RegistryKeys.h"
#include "platform/Text.h"
#include "view/MainView.h"

namespace tolmarin {

namespace {

// What the registry says is in use now.
struct InUse {
    std::string styleText = "0";
    std::string wallpaper;
    std::string toolbar;
};

// Reads the state of the three targets. The registry object is released on every path out, so a failed
// read leaves no key open; it also happens before any list is touched.
InUse readInUse(MainView& view, Services& services) {
    InUse inUse;
    const std::unique_ptr<Registry> registry = services.registry.create();
    if (registry->openKey(keys::kDesktop)) {
        inUse.styleText = registry->readString(keys::kWallpaperStyle);
        // Style "0" is centred or tiled; which of the two, TileWallpaper says.
        if (inUse.styleText == "0") inUse.styleText = registry->readString(keys::kTileWallpaper);
        inUse.wallpaper = registry->readString(keys::kWallpaper);
        registry->closeKey();
    }
    if (registry->openKey(keys::kToolbar)) {
        inUse.toolbar = registry->readString(keys::kBackBitmap);
        registry->closeKey();
    }
    // A folder the user (or the settings file) gave is never replaced by the registry's.
    if (view.edtMsgrPath.text().empty()) {
        registry->setRoot(RegistryRoot::LocalMachine);
        if (registry->openKey(keys::kMessengerService)) {
            view.edtMsgrPath.setText(registry->readString(keys::kInstallationDirectory));
            registry->closeKey();
        }
    }
    return inUse;
}

void appendFolder(ListControl& list, FileSystem& files, const std::string& folderText, const char* pattern) {
    list.addAll(files.findFiles(AddPathDelimiter(folderText) + pattern));
}

// Selects the picture in use: by its bare name when it lies in the list's folder (nothing when the
// folder does not hold it as a listed picture), by its full path appended otherwise, and the
// pseudo-entry when there is none. Folder parts compare byte for byte.
void selectInUse(ListControl& list, const std::string& current, const std::string& folderText) {
    if (ExtractFilePath(current) == AddPathDelimiter(folderText)) {
        list.setItemIndex(list.indexOf(ExtractFileName(current)));
    } else if (!current.empty()) {
        list.add(current);
        list.setItemIndex(list.count() - 1);
    } else {
        list.setItemIndex(0);
    }
}

void buildBitmapList(ListControl& list, FileSystem& files, const std::string& folderText,
                     const std::string& current) {
    list.add(ansi("(なし)"));
    appendFolder(list, files, folderText, "*.bmp");
    selectInUse(list, current, folderText);
    list.click();
}

} // namespace

void BuildPictureLists(MainView& view, Services& services) {
    const InUse inUse = readInUse(view, services);

    // The style is converted after the list is emptied and before anything is added: a style text that
    // spells no number leaves the desktop list empty and the other lists as they were.
    view.lbDesktopFile.clear();
    view.cbWallpaperStyle.setItemIndex(strToInt(inUse.styleText));
    buildBitmapList(view.lbDesktopFile, services.files, view.edtDesktopFileDir.text(), inUse.wallpaper);

    view.lbIEToolbarFile.clear();
    buildBitmapList(view.lbIEToolbarFile, services.files, view.edtIEToolbarFileDir.text(), inUse.toolbar);

    view.lbMsgrFile.clear();
    view.lbMsgrFile.add(ansi("(変更しない)"));
    appendFolder(view.lbMsgrFile, services.files, view.edtMsgrFileDir.text(), "*.gif");

    view.lbMsgrLogoFile.assign(view.lbMsgrFile);
}

std::string selectedPicture(const ListControl& list, const TextControl& folder) {
    const int index = list.itemIndex();
    if (index <= 0) return {};
    return ResolveEntryPath(list.item(index), folder.text());
}

void browseForPicture(ListControl& list, const TextControl& folder, FileDialogKind kind, Services& services) {
    std::string chosen;
    const bool picked = kind == FileDialogKind::Bitmap ? services.dialogs.openPicture(chosen)
                                                       : services.dialogs.openGif(chosen);
    if (picked) {
        if (ExtractFilePath(chosen) == AddPathDelimiter(folder.text())) {
            // A picture of the list's folder is shown by its bare name; one added to the folder since the
            // last build is not listed and so selects nothing.
            list.setItemIndex(list.indexOf(ExtractFileName(chosen)));
        } else {
            int index = list.indexOf(chosen);
            if (index < 0) {
                list.add(chosen);
                index = list.count() - 1;
            }
            list.setItemIndex(index);
        }
    }
    list.click();
}

} // namespace tolmarin
