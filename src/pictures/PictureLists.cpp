#include "pictures/PictureLists.h"

#include "graphics/Picture.h"
#include "graphics/PictureSource.h"
#include "pictures/WallpaperStyles.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "platform/Registry.h"
#include "platform/RegistryKeys.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "view/MainView.h"

#include <optional>

namespace tolmarin {

namespace {

// What the registry says is in use now.
struct InUse {
    std::string styleText = "0";
    std::string wallpaper;
    std::string toolbar;
    bool toolbarKey = false; // the browser's toolbar key exists
};

// A style value, text or number; a missing one reads as Windows' own default "0". A profile where no
// style has ever been chosen (a new one) holds neither style value.
std::string readStyle(Registry& registry, const char* name) {
    return registry.valueExists(name) ? registry.readTextOrNumber(name) : std::string("0");
}

// Reads the state of the three targets. The registry object is released on every path out, so a failed
// read leaves no key open; it also happens before any list is touched.
InUse readInUse(MainView& view, Services& services) {
    InUse inUse;
    const std::unique_ptr<Registry> registry = services.registry.create();
    if (registry->OpenKey(keys::kDesktop)) {
        inUse.styleText = readStyle(*registry, keys::kWallpaperStyle);
        // Style "0" is centred or tiled; which of the two, TileWallpaper says.
        if (inUse.styleText == "0") inUse.styleText = readStyle(*registry, keys::kTileWallpaper);
        // The pictures in use by the paths the system opens, environment variables expanded: the list's
        // selection, the preview and every file test go by them.
        inUse.wallpaper = registry->readPath(keys::kWallpaper);
        registry->CloseKey();
    }
    if (registry->OpenKey(keys::kToolbar)) {
        inUse.toolbarKey = true;
        inUse.toolbar = registry->readPath(keys::kBackBitmap);
        registry->CloseKey();
    }
    // A folder the user (or the settings file) gave is never replaced by the registry's. Messenger's key
    // is the machine's: read only, as a standard user may.
    if (view.edtMsgrPath.text().empty()) {
        registry->setRoot(RegistryRoot::LocalMachine);
        if (registry->openKeyReadOnly(keys::kMessengerService)) {
            view.edtMsgrPath.setText(registry->ReadString(keys::kInstallationDirectory));
            registry->CloseKey();
        }
    }
    return inUse;
}

// The list's entries become the pseudo-entry and the names found in its folder, which its bare entries
// name from now on.
void fillFromFolder(ListControl& list, const std::string& pseudoEntry, const std::string& folderText,
                    std::vector<std::string> names) {
    list.setEntryFolder(folderText);
    list.add(pseudoEntry);
    list.addAll(std::move(names));
}

// A picture that lies in the list's folder is named there by its bare name: selects that entry (none
// when the folder's listing does not hold it) and says so. Folder parts compare byte for byte.
bool selectInFolder(ListControl& list, const std::string& path) {
    if (ExtractFilePath(path) != AddPathDelimiter(list.entryFolder())) return false;
    list.setItemIndex(list.indexOf(ExtractFileName(path)));
    return true;
}

// Selects the picture in use: in the list's folder by its bare name, elsewhere by its full path appended,
// and the pseudo-entry when there is none.
void selectInUse(ListControl& list, const std::string& current) {
    if (selectInFolder(list, current)) return;
    if (current.empty()) {
        list.setItemIndex(0);
        return;
    }
    list.add(current);
    list.setItemIndex(list.count() - 1);
}

// The same in a list that may hold the picture already: a picture from elsewhere is appended once.
void selectAgain(ListControl& list, const std::string& picture) {
    if (selectInFolder(list, picture)) return;
    const int index = list.indexOf(picture);
    if (index >= 0 && !picture.empty())
        list.setItemIndex(index);
    else
        selectInUse(list, picture);
}

// inUse: nothing leaves the list without a selection (monitors showing different pictures).
void buildPictureList(ListControl& list, const std::string& folderText, std::vector<std::string> names,
                      const std::optional<std::string>& inUse) {
    fillFromFolder(list, "(なし)", folderText, std::move(names));
    if (inUse)
        selectInUse(list, *inUse);
    else
        list.setItemIndex(-1);
    list.click(ClickReason::ProgramShows);
}

// Each monitor's picture as the system keeps it, where it keeps one per monitor and more than one
// monitor is attached. A picture the system cannot tell reads as none.
std::vector<MainView::MonitorPicture> readMonitorPictures(Services& services) {
    std::vector<MainView::MonitorPicture> pictures;
    if (!services.monitors) return pictures;
    std::vector<Monitor> monitors = services.monitors->monitors();
    if (monitors.size() < 2) return pictures;
    for (Monitor& monitor : monitors) {
        std::string current = services.monitors->wallpaper(monitor.id).value_or(std::string());
        pictures.push_back({std::move(monitor), std::move(current), std::nullopt});
    }
    return pictures;
}

// What a monitor will show: the picture picked for it, else the one picked for all, else its own.
const std::string& pictureToShow(const MainView& view, const MainView::MonitorPicture& monitor) {
    if (monitor.picked) return *monitor.picked;
    if (view.pickedForAll) return *view.pickedForAll;
    return monitor.current;
}

// The picture every monitor will show, if they share one.
std::optional<std::string> sharedPicture(const MainView& view) {
    if (view.monitors.empty()) return std::nullopt;
    const std::string& first = pictureToShow(view, view.monitors.front());
    for (const MainView::MonitorPicture& monitor : view.monitors)
        if (!utf8Text().sameText(pictureToShow(view, monitor), first)) return std::nullopt;
    return first;
}

std::vector<Monitor> monitorsOf(const MainView& view) {
    std::vector<Monitor> monitors;
    for (const MainView::MonitorPicture& monitor : view.monitors)
        monitors.push_back(monitor.monitor);
    return monitors;
}

// The monitor choice offered with more than one monitor, at "すべてのモニター".
void offerMonitors(MainView& view) {
    if (!view.cbMonitor) return;
    if (view.monitors.empty()) {
        view.cbMonitor->setItems({});
        view.cbMonitor->setShown(false);
        return;
    }
    view.cbMonitor->setItems(monitorChoiceItems(monitorsOf(view)));
    view.cbMonitor->setItemIndex(0);
    view.cbMonitor->setShown(true);
}

// The names each list shows, its folder searched; the three folders at once, as the system may search
// them side by side.
struct FolderNames {
    std::vector<std::string> desktop, toolbar, messenger;
};

// The kinds the desktop list takes where the desktop takes more than bitmaps.
std::vector<std::string> desktopExtensions(Services& services, DesktopKinds kinds) {
    static const std::vector<std::string> none;
    const bool ask = kinds == DesktopKinds::SystemDecoders && services.pictures;
    return desktopPictureExtensions(ask ? services.pictures->decoderExtensions() : none);
}

FolderNames searchFolders(MainView& view, Services& services, DesktopKinds kinds) {
    const bool everyDesktopKind = services.wallpaper.abilities().encodedPictures;
    std::vector<std::vector<std::string>> found = services.files.findFilesInEach(
        listSearches(view.edtDesktopFileDir.text(), view.edtIEToolbarFileDir.text(),
                     view.edtMsgrFileDir.text(), everyDesktopKind));
    if (everyDesktopKind)
        std::erase_if(found[0], [extensions = desktopExtensions(services, kinds)](const std::string& name) {
            return !isDesktopPictureName(name, extensions);
        });
    return {std::move(found[0]), std::move(found[1]), std::move(found[2])};
}

// A target the system does not have (no Messenger folder in the registry or on the options page; no
// toolbar key, as on every system without the browser) is no choice: its page says so and its
// permission box, tick kept, cannot be changed.
void showTargetsPresent(MainView& view, bool toolbarKey) {
    const bool messenger = !view.edtMsgrPath.text().empty();
    view.lblMsgrAbsent.setText(messenger ? "" : kNoMessenger);
    view.chkPermitChangeMsgr.setEnabled(messenger);
    view.lblIEToolbarAbsent.setText(toolbarKey ? "" : kNoToolbar);
    view.chkPermitChangeIETbar.setEnabled(toolbarKey);
}

} // namespace

void BuildPictureLists(MainView& view, Services& services, DesktopKinds kinds) {
    const InUse inUse = readInUse(view, services);
    view.monitors = readMonitorPictures(services);
    view.pickedForAll.reset();
    showTargetsPresent(view, inUse.toolbarKey);

    // The style is converted after the list is emptied and before any folder is searched: a style text
    // that spells no number leaves the desktop list empty and the other lists as they were.
    view.lbDesktopFile.clear();
    view.cbWallpaperStyle.setItemIndex(wallpaperStyleIndex(strToInt(inUse.styleText)));
    FolderNames names = searchFolders(view, services, kinds);
    // With a picture per monitor, the list starts at "すべてのモニター": the picture they share, if any.
    offerMonitors(view);
    buildPictureList(view.lbDesktopFile, view.edtDesktopFileDir.text(), std::move(names.desktop),
                     view.monitors.empty() ? std::optional<std::string>(inUse.wallpaper)
                                           : sharedPicture(view));

    view.lbIEToolbarFile.clear();
    buildPictureList(view.lbIEToolbarFile, view.edtIEToolbarFileDir.text(), std::move(names.toolbar),
                     inUse.toolbar);

    view.lbMsgrFile.clear();
    fillFromFolder(view.lbMsgrFile, "(変更しない)", view.edtMsgrFileDir.text(), std::move(names.messenger));

    view.lbMsgrLogoFile.assign(view.lbMsgrFile);
}

std::vector<std::string> listSearches(const std::string& desktopFolder, const std::string& toolbarFolder,
                                      const std::string& messengerFolder, bool everyDesktopKind) {
    return {AddPathDelimiter(desktopFolder) + (everyDesktopKind ? "*" : "*.bmp"),
            AddPathDelimiter(toolbarFolder) + "*.bmp", AddPathDelimiter(messengerFolder) + "*.gif"};
}

void showNewPicture(MainView& view, ListControl& list, Services& services, const std::string& path) {
    const bool desktop = &list == &view.lbDesktopFile;
    const std::string folder = (desktop ? view.edtDesktopFileDir : view.edtIEToolbarFileDir).text();
    const bool everyDesktopKind = desktop && services.wallpaper.abilities().encodedPictures;
    const std::vector<std::string> searches = listSearches(folder, folder, folder, everyDesktopKind);
    std::vector<std::string> names = services.files.findFiles(searches[desktop ? 0 : 1]);
    if (everyDesktopKind)
        std::erase_if(names, [kinds = desktopExtensions(services, DesktopKinds::SystemDecoders)](
                                 const std::string& name) { return !isDesktopPictureName(name, kinds); });
    std::vector<std::string> elsewhere;
    for (int i = 1; i < list.count(); ++i)
        if (!ExtractFilePath(list.item(i)).empty()) elsewhere.push_back(list.item(i));
    list.clear();
    fillFromFolder(list, "(なし)", folder, std::move(names));
    list.addAll(std::move(elsewhere));
    if (!selectInFolder(list, path) || list.itemIndex() < 0) {
        list.add(path);
        list.setItemIndex(list.count() - 1);
    }
    list.click(ClickReason::UserPicked); // the user asked for it just now
}

std::string selectedPicture(const ListControl& list) { return pictureAt(list, list.itemIndex()); }

std::string pictureAt(const ListControl& list, int index) {
    if (index <= 0 || index >= list.count()) return {};
    return ResolveEntryPath(list.item(index), list.entryFolder());
}

int pictureIndex(const ListControl& list, const std::string& path) {
    if (path.empty()) return 0;
    if (ExtractFilePath(path) == AddPathDelimiter(list.entryFolder()))
        return list.indexOf(ExtractFileName(path));
    return list.indexOf(path);
}

std::vector<std::string> monitorChoiceItems(const std::vector<Monitor>& monitors) {
    std::vector<std::string> items{"すべてのモニター"};
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Monitor& monitor = monitors[i];
        items.push_back(std::to_string(i + 1) + ": " + std::to_string(monitor.width) + " x " +
                        std::to_string(monitor.height) + (monitor.primary ? " (メイン)" : ""));
    }
    return items;
}

std::string monitorName(const std::vector<Monitor>& monitors, std::size_t index) {
    const Monitor& monitor = monitors.at(index);
    return "モニター " + std::to_string(index + 1) + " (" + std::to_string(monitor.width) + " x " +
           std::to_string(monitor.height) + ")";
}

void chooseMonitor(MainView& view) {
    if (view.monitors.empty() || !view.cbMonitor) return;
    const int chosen = view.cbMonitor->itemIndex();
    std::optional<std::string> picture;
    if (chosen >= 1 && chosen <= static_cast<int>(view.monitors.size()))
        picture = pictureToShow(view, view.monitors[static_cast<std::size_t>(chosen - 1)]);
    else
        picture = sharedPicture(view);
    if (picture)
        selectAgain(view.lbDesktopFile, *picture);
    else
        view.lbDesktopFile.setItemIndex(-1);
    view.lbDesktopFile.click(ClickReason::ProgramShows); // the chosen monitor's picture, not a pick
}

void pickForMonitor(MainView& view) {
    if (view.monitors.empty() || view.lbDesktopFile.itemIndex() < 0) return;
    const std::string picture = selectedPicture(view.lbDesktopFile);
    const int chosen = view.cbMonitor ? view.cbMonitor->itemIndex() : 0;
    if (chosen >= 1 && chosen <= static_cast<int>(view.monitors.size())) {
        view.monitors[static_cast<std::size_t>(chosen - 1)].picked = picture;
        return;
    }
    view.pickedForAll = picture;
    for (MainView::MonitorPicture& monitor : view.monitors)
        monitor.picked.reset();
}

std::string browseStartFolder(const ListControl& list) {
    const int index = list.itemIndex();
    if (index >= 1) {
        const std::string entry = list.item(index);
        if (!ExtractFilePath(entry).empty()) return ExtractFileDir(entry);
    }
    return list.entryFolder();
}

void browseForPicture(ListControl& list, FileDialogKind kind, Services& services) {
    std::string chosen;
    const std::string start = browseStartFolder(list);
    Dialogs& dialogs = services.dialogs;
    const bool picked = kind == FileDialogKind::Bitmap           ? dialogs.openPicture(start, chosen)
                        : kind == FileDialogKind::DesktopPicture ? dialogs.openDesktopPicture(start, chosen)
                                                                 : dialogs.openGif(start, chosen);
    if (!picked) {
        // Nothing changes: the click shows again what was selected, which the user did not pick now.
        list.click(ClickReason::ProgramShows);
        return;
    }
    // A picture added to the list's folder since the last build is not listed and so selects nothing.
    selectAgain(list, chosen);
    list.click(ClickReason::UserPicked);
}

} // namespace tolmarin
