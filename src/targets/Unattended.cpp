#include "targets/Unattended.h"

#include "graphics/Picture.h"
#include "graphics/PictureHeader.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "platform/System.h"
#include "view/MainView.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tolmarin {

namespace {

// A target takes pictures of these formats, by name and by content alike.
using Formats = std::vector<PictureFormat>;

// Whether the picture file is one the target can show. Nobody is at the screen to hear of a file that
// is not: the desktop would show black, Messenger a broken background. The name must be of a format
// the target takes (the folder search also matches "u.bmpx" by its short name), and so must the
// content, whose header is read and whose end is looked at: a damaged or cut file is left out.
bool showable(FileSystem& files, const std::string& path, const Formats& formats) {
    const auto takes = [&](PictureFormat format) {
        return std::find(formats.begin(), formats.end(), format) != formats.end();
    };
    const std::optional<PictureFormat> named = pictureFormatOfName(path);
    if (!named || !takes(*named)) return false;
    try {
        const std::unique_ptr<FileReader> file = files.openFile(path);
        return file && takes(checkWholePicture(*file).format);
    } catch (const Error&) {
        return false; // unreadable, damaged, too large or cut short
    }
}

void pickShowable(ListControl& list, Random& random, FileSystem& files, const Formats& formats) {
    randomPick(list, random, [&](int index) {
        return showable(files, ResolveEntryPath(list.item(index), list.entryFolder()), formats);
    });
}

} // namespace

void randomPick(ListControl& list, Random& random, const std::function<bool(int index)>& usable) {
    const int count = list.count();
    const int selected = list.itemIndex();
    if (count <= 1) return;
    if (count == 2) {
        // The one picture replaces the pseudo-entry; a list with nothing selected keeps nothing.
        if (selected == 0 && (!usable || usable(1))) list.setItemIndex(1);
        return;
    }
    // Any picture but the one selected now; with the pseudo-entry or nothing selected the first draw
    // always stands. A picture left out is drawn again as the one selected is, so that each of those
    // left stays as likely as any other.
    std::vector<bool> leftOut(static_cast<std::size_t>(count), false);
    int candidates = selected >= 1 ? count - 2 : count - 1;
    while (candidates > 0) {
        int choice;
        do {
            choice = random.below(count - 1) + 1;
        } while (choice == selected || leftOut[static_cast<std::size_t>(choice)]);
        if (!usable || usable(choice)) {
            list.setItemIndex(choice);
            return;
        }
        leftOut[static_cast<std::size_t>(choice)] = true;
        --candidates;
    }
}

void unattendedPicks(MainView& view, Services& services) {
    services.random.seedFromClock();
    Formats desktop{PictureFormat::Bmp};
    if (services.wallpaper.abilities().encodedPictures)
        desktop.insert(desktop.end(),
                       {PictureFormat::Jpeg, PictureFormat::Png, PictureFormat::Gif, PictureFormat::Tiff});
    pickShowable(view.lbDesktopFile, services.random, services.files, desktop);
    pickShowable(view.lbMsgrFile, services.random, services.files, {PictureFormat::Gif});
    pickShowable(view.lbIEToolbarFile, services.random, services.files, {PictureFormat::Bmp});
    // logo.gif is never changed by an unattended run.
    view.lbMsgrLogoFile.setItemIndex(-1);
}

int unattendedExitCode(bool ranToItsEnd, const Outcomes& outcomes) {
    if (!ranToItsEnd) return kFellBackToWindow;
    const bool somethingFailed = std::ranges::any_of(outcomes, &Outcome::failed);
    return somethingFailed ? kSomethingFailed : kRunCompleted;
}

} // namespace tolmarin
