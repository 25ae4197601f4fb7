#include "targets/Apply.h"

#include "pictures/PictureLists.h"
#include "pictures/WallpaperStyles.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "platform/Registry.h"
#include "platform/RegistryKeys.h"
#include "platform/System.h"
#include "view/MainView.h"

#include <optional>
#include <string>

namespace tolmarin {

namespace {

// Only the pseudo-entry "(なし)" removes a picture. A list without a selection (the picture in use is
// no listed one, a JPEG in the picture folder, say) keeps it: the user who changes only the wallpaper
// style must not lose the wallpaper.
bool hasSelection(const ListControl& list) { return list.itemIndex() >= 0; }

// The style selected in the box, as its two registry values. With no style selected (a style the box
// does not offer on this system) both values stay as they are.
void writeStyle(Registry& registry, int style) {
    const std::optional<WallpaperStyleValues> values = wallpaperStyleValues(style);
    if (!values) return;
    registry.WriteString(keys::kWallpaperStyle, values->wallpaperStyle);
    registry.WriteString(keys::kTileWallpaper, values->tileWallpaper);
}

bool samePath(const std::optional<std::string>& a, const std::string& b) {
    return a && !a->empty() && utf8Text().sameText(*a, b);
}

void desktopSection(MainView& view, Services& services) {
    std::optional<std::string> picture;
    if (hasSelection(view.lbDesktopFile)) picture = selectedPicture(view.lbDesktopFile);
    // The wallpaper in use (nothing selected, or the entry that names it) is set again by the very name
    // the profile holds, so that the new style shows on it. Without the desktop key it is unknown, and
    // left alone.
    bool inUse = false;
    {
        const std::unique_ptr<Registry> registry = services.registry.create();
        if (registry->OpenKey(keys::kDesktop)) {
            // Read before anything is written, so that a value that cannot be read changes nothing.
            if (!picture || !picture->empty()) {
                const std::optional<std::string> current = registry->readPath(keys::kWallpaper);
                inUse = !picture || samePath(current, *picture);
            }
            writeStyle(*registry, view.cbWallpaperStyle.itemIndex());
            registry->CloseKey();
        }
    }
    if (!picture && !inUse) return;

    const unsigned flags = view.chkSaveWallpaper.checked() ? kSpifUpdateIniFile | kSpifSendChange : 0;
    // A new picture that does not exist is refused here as the system would refuse it (some systems
    // take any path and record it).
    const bool set = inUse ? services.wallpaper.reapplyDeskWallpaper(flags)
                           : (picture->empty() || services.files.fileExists(*picture)) &&
                                 services.wallpaper.setDeskWallpaper(*picture, flags);
    if (!set) services.dialogs.warning("デスクトップの壁紙設定ができませんでした。");
}

// How BackBitmap names the picture: not at all, by its path, or through the environment
// ("%SystemRoot%\..."). A value that is no text names none, and a choice replaces it.
enum class Naming { Other, ByPath, ThroughEnvironment };

Naming toolbarNaming(Registry& registry, const std::string& picture) {
    try {
        const std::string path = registry.readPath(keys::kBackBitmap);
        if (!samePath(path, picture)) return Naming::Other;
        return path == registry.ReadString(keys::kBackBitmap) ? Naming::ByPath : Naming::ThroughEnvironment;
    } catch (const Error&) {
        return Naming::Other;
    }
}

void toolbarSection(MainView& view, Services& services) {
    // Nothing selected keeps BackBitmap as it is; "(なし)" writes it empty.
    if (!hasSelection(view.lbIEToolbarFile)) return;
    const std::string picture = selectedPicture(view.lbIEToolbarFile);
    const std::unique_ptr<Registry> registry = services.registry.create();
    if (!registry->OpenKey(keys::kToolbar)) return;
    const Naming naming = toolbarNaming(*registry, picture);
    if (!picture.empty() && !services.files.fileExists(picture)) {
        // A picture that has gone is never written, and without a message when it is the one in use.
        if (naming == Naming::Other) services.dialogs.warning("IEツールバーの背景設定ができませんでした。");
        return;
    }
    // The picture in use, named through the environment, keeps the value's own form.
    if (naming == Naming::ThroughEnvironment) return;
    registry->WriteString(keys::kBackBitmap, picture);
    registry->CloseKey();
}

struct MessengerFile {
    const char* name;       // in Messenger's installation folder
    const char* backupName; // offered by the save dialog
    const char* copyFailed; // warning of the Apply section
    const char* backupNotice;
};

const MessengerFile kLvback{"lvback.gif", "lvback.bak",
                            "メッセンジャーの背景(lvback.gif)設定でファイルコピーできませんでした。",
                            "最初にlvback.gifをバックアップします。"};
const MessengerFile kLogo{"logo.gif", "logo.bak",
                          "メッセンジャーの背景設定(logo.gif)でファイルコピーできませんでした。",
                          "次にlogo.gifをバックアップします。"};

std::string installedFile(MainView& view, const MessengerFile& file) {
    return AddPathDelimiter(view.edtMsgrPath.text()) + file.name;
}

// One half of the Messenger section; it runs whatever the other half did.
void messengerHalf(MainView& view, Services& services, const ListControl& list, const MessengerFile& file) {
    if (list.itemIndex() <= 0) return;
    if (!services.files.directoryExists(view.edtMsgrPath.text())) return;
    const std::string source = selectedPicture(list);
    if (!services.files.copyFile(source, installedFile(view, file)))
        services.dialogs.warning(file.copyFailed);
}

void backupOne(MainView& view, Services& services, const MessengerFile& file) {
    services.dialogs.information(std::string(file.backupNotice) + "\r\n" +
                                 "バックアップ先を指定してください。");
    if (!services.files.fileExists(installedFile(view, file))) {
        services.dialogs.warning("ファイルが見つかりません。");
        return;
    }
    std::string chosen;
    if (!services.dialogs.saveGif(file.backupName, chosen)) return;
    if (services.files.copyFile(installedFile(view, file), chosen))
        services.dialogs.information("バックアップしました。");
    else
        services.dialogs.warning("バックアップできませんでした。");
}

} // namespace

void applyCommand(MainView& view, Services& services) {
    // A registry write that fails throws and ends the command here; what was done before stays.
    if (view.chkPermitChangeDesk.checked()) desktopSection(view, services);
    if (view.chkPermitChangeIETbar.checked()) toolbarSection(view, services);
    if (view.chkPermitChangeMsgr.checked()) {
        messengerHalf(view, services, view.lbMsgrFile, kLvback);
        messengerHalf(view, services, view.lbMsgrLogoFile, kLogo);
    }
}

void deleteToolbarBackground(Services& services) {
    if (!services.dialogs.confirm("レジストリから値を削除してよろしいですか?")) return;
    const std::unique_ptr<Registry> registry = services.registry.create();
    if (registry->OpenKey(keys::kToolbar)) {
        registry->DeleteValue(keys::kBackBitmap); // a missing value is no concern
        registry->CloseKey();
    }
}

void backupMessengerFiles(MainView& view, Services& services) {
    backupOne(view, services, kLvback);
    backupOne(view, services, kLogo);
}

} // namespace tolmarin
