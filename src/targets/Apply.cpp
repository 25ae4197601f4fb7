#include "targets/Apply.h"

#include "pictures/PictureLists.h"
#include "pictures/WallpaperStyles.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/MonitorWallpaper.h"
#include "platform/PathRules.h"
#include "platform/Registry.h"
#include "platform/RegistryKeys.h"
#include "platform/System.h"
#include "view/MainView.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A picture that does not exist is refused here as the system would refuse it.
bool setMonitorPicture(Services& services, const std::string& monitorId, const std::string& picture) {
    return (picture.empty() || services.files.fileExists(picture)) &&
           services.monitors->setWallpaper(monitorId, picture);
}

// A picture per monitor: every monitor whose picture was picked is set, a picture picked for all of them
// by one call, then the style, which the system keeps for all monitors. A monitor that cannot be set is
// named in the warning, one line a monitor, and the others are set all the same; the desktop failed if
// any call did.
Outcome monitorsSection(MainView& view, Services& services) {
    const int style = view.cbWallpaperStyle.itemIndex();
    {
        const std::unique_ptr<Registry> registry = services.registry.create();
        if (registry->OpenKey(keys::kDesktop)) {
            writeStyle(*registry, style);
            registry->CloseKey();
        }
    }
    std::vector<std::string> failures;
    const auto fail = [&failures](std::string warning) {
        if (std::find(failures.begin(), failures.end(), warning) == failures.end())
            failures.push_back(std::move(warning));
    };
    bool asked = false;
    if (view.pickedForAll) {
        asked = true;
        if (setMonitorPicture(services, "", *view.pickedForAll)) {
            for (MainView::MonitorPicture& monitor : view.monitors)
                monitor.current = *view.pickedForAll;
            view.pickedForAll.reset();
        } else {
            fail("デスクトップの壁紙設定ができませんでした。");
        }
    }
    std::vector<Monitor> monitors;
    for (const MainView::MonitorPicture& monitor : view.monitors)
        monitors.push_back(monitor.monitor);
    for (std::size_t i = 0; i < view.monitors.size(); ++i) {
        MainView::MonitorPicture& monitor = view.monitors[i];
        if (!monitor.picked) continue;
        asked = true;
        if (setMonitorPicture(services, monitor.monitor.id, *monitor.picked))
            monitor.current = *std::exchange(monitor.picked, std::nullopt);
        else
            fail(monitorName(monitors, i) + "のデスクトップの壁紙設定ができませんでした。");
    }
    if (style >= 0) {
        asked = true;
        if (!services.monitors->setPosition(style)) fail("デスクトップの壁紙設定ができませんでした。");
    }
    if (!failures.empty()) {
        std::string reason = failures.front();
        for (std::size_t i = 1; i < failures.size(); ++i)
            reason += "\r\n" + failures[i];
        return {Target::Desktop, Result::Failed, reason};
    }
    return {Target::Desktop, asked ? Result::Done : Result::NothingToDo};
}

Outcome desktopSection(MainView& view, Services& services) {
    if (!view.monitors.empty() && services.monitors) return monitorsSection(view, services);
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
    // Only without the key: nothing was written, and nothing is asked of the system.
    if (!picture && !inUse) return {Target::Desktop, Result::NothingToDo};

    const unsigned flags = view.chkSaveWallpaper.checked() ? kSpifUpdateIniFile | kSpifSendChange : 0;
    // A new picture that does not exist is refused here as the system would refuse it (some systems
    // take any path and record it).
    const bool set = inUse ? services.wallpaper.reapplyDeskWallpaper(flags)
                           : (picture->empty() || services.files.fileExists(*picture)) &&
                                 services.wallpaper.setDeskWallpaper(*picture, flags);
    if (!set) return {Target::Desktop, Result::Failed, "デスクトップの壁紙設定ができませんでした。"};
    return {Target::Desktop};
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

Outcome toolbarSection(MainView& view, Services& services) {
    // Nothing selected keeps BackBitmap as it is; "(なし)" writes it empty.
    if (!hasSelection(view.lbIEToolbarFile)) return {Target::Toolbar, Result::NothingToDo};
    const std::string picture = selectedPicture(view.lbIEToolbarFile);
    const std::unique_ptr<Registry> registry = services.registry.create();
    if (!registry->OpenKey(keys::kToolbar)) return {Target::Toolbar, Result::NothingToDo};
    const Naming naming = toolbarNaming(*registry, picture);
    if (!picture.empty() && !services.files.fileExists(picture)) {
        // A picture that has gone is never written. The one in use stays as the profile holds it, without
        // a message: nothing changes.
        if (naming != Naming::Other) return {Target::Toolbar, Result::NothingToDo};
        return {Target::Toolbar, Result::Failed, "IEツールバーの背景設定ができませんでした。"};
    }
    // The picture in use, named through the environment, keeps the value's own form.
    if (naming == Naming::ThroughEnvironment) return {Target::Toolbar, Result::NothingToDo};
    registry->WriteString(keys::kBackBitmap, picture);
    registry->CloseKey();
    return {Target::Toolbar};
}

struct MessengerFile {
    Target target;
    const char* name;       // in Messenger's installation folder
    const char* backupName; // offered by the save dialog
    const char* copyFailed; // warning of the Apply section
    const char* backupNotice;
};

const MessengerFile kLvback{Target::MessengerBackground, "lvback.gif", "lvback.bak",
                            "メッセンジャーの背景(lvback.gif)設定でファイルコピーできませんでした。",
                            "最初にlvback.gifをバックアップします。"};
const MessengerFile kLogo{Target::MessengerLogo, "logo.gif", "logo.bak",
                          "メッセンジャーの背景設定(logo.gif)でファイルコピーできませんでした。",
                          "次にlogo.gifをバックアップします。"};

std::string installedFile(MainView& view, const MessengerFile& file) {
    return AddPathDelimiter(view.edtMsgrPath.text()) + file.name;
}

// One half of the Messenger section; it runs whatever the other half did.
Outcome messengerHalf(MainView& view, Services& services, const ListControl& list,
                      const MessengerFile& file) {
    if (list.itemIndex() <= 0) return {file.target, Result::NothingToDo};
    if (!services.files.directoryExists(view.edtMsgrPath.text())) return {file.target, Result::NothingToDo};
    const std::string source = selectedPicture(list);
    try {
        services.files.copyFile(source, installedFile(view, file));
    } catch (const Error& error) {
        // The warning, and on its next line why the system refused (a file in use, a full disk, no right
        // to write there).
        return {file.target, Result::Failed, std::string(file.copyFailed) + "\r\n" + error.what()};
    }
    return {file.target};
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
    try {
        services.files.copyFile(installedFile(view, file), chosen);
    } catch (const Error& error) {
        services.dialogs.warning(std::string("バックアップできませんでした。") + "\r\n" + error.what());
        return;
    }
    services.dialogs.information("バックアップしました。");
}

} // namespace

Outcomes applyCommand(MainView& view, Services& services) {
    const struct {
        Target target;
        const CheckControl& permitted;
        std::function<Outcome()> section;
    } sections[] = {
        {Target::Desktop, view.chkPermitChangeDesk, [&] { return desktopSection(view, services); }},
        {Target::Toolbar, view.chkPermitChangeIETbar, [&] { return toolbarSection(view, services); }},
        {Target::MessengerBackground, view.chkPermitChangeMsgr,
         [&] { return messengerHalf(view, services, view.lbMsgrFile, kLvback); }},
        {Target::MessengerLogo, view.chkPermitChangeMsgr,
         [&] { return messengerHalf(view, services, view.lbMsgrLogoFile, kLogo); }},
    };
    Outcomes outcomes;
    for (const auto& s : sections) {
        if (!s.permitted.checked()) {
            outcomes.push_back({s.target, Result::NothingToDo});
            continue;
        }
        try {
            outcomes.push_back(s.section());
        } catch (const std::exception& error) {
            // An error ends the command here; what was done before stays.
            outcomes.push_back({s.target, Result::Failed, error.what(), std::current_exception()});
            break;
        }
        // Each warning is shown as soon as it is known, before the next section runs.
        warnOf(outcomes.back(), services.dialogs);
    }
    return outcomes;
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
