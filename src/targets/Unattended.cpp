#include "targets/Unattended.h"

#include "graphics/Picture.h"
#include "graphics/PictureHeader.h"
#include "pictures/PictureLists.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "platform/System.h"
#include "view/MainView.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

namespace {

// Whether an entry of the list may be given, each entry's file asked at most once.
class UsableEntries {
public:
    explicit UsableEntries(std::function<bool(int index)> usable) : usable_(std::move(usable)) {}
    bool operator()(int index) {
        if (static_cast<std::size_t>(index) >= known_.size())
            known_.resize(static_cast<std::size_t>(index) + 1);
        std::optional<bool>& known = known_[static_cast<std::size_t>(index)];
        if (!known) known = usable_(index);
        return *known;
    }

private:
    std::function<bool(int index)> usable_;
    std::vector<std::optional<bool>> known_;
};

// The entries a monitor may be given: every picture but the one it shows now and, with distinct, those
// already given to others.
std::vector<int> choicesFor(const ListControl& list, int current, const std::vector<int>& given,
                            bool distinct) {
    std::vector<int> choices;
    for (int i = 1; i < list.count(); ++i)
        if (i != current && !(distinct && std::find(given.begin(), given.end(), i) != given.end()))
            choices.push_back(i);
    return choices;
}

// A random one of the choices that is usable, drawn from them one by one so that only the files drawn are
// read; -1 when none is.
int drawUsable(std::vector<int> choices, Random& random, UsableEntries& usable) {
    while (!choices.empty()) {
        const auto drawn = choices.begin() + random.below(static_cast<int>(choices.size()));
        const int index = *drawn;
        choices.erase(drawn);
        if (usable(index)) return index;
    }
    return -1;
}

// Gives monitors from the first onwards each a random usable picture unlike the others' new ones; a draw
// that leaves a later monitor nothing is drawn again among the rest.
bool giveDistinct(const ListControl& list, const std::vector<int>& current, std::vector<int>& given,
                  Random& random, UsableEntries& usable) {
    if (given.size() == current.size()) return true;
    std::vector<int> choices = choicesFor(list, current[given.size()], given, true);
    while (!choices.empty()) {
        const auto drawn = choices.begin() + random.below(static_cast<int>(choices.size()));
        const int index = *drawn;
        choices.erase(drawn);
        if (!usable(index)) continue;
        given.push_back(index);
        if (giveDistinct(list, current, given, random, usable)) return true;
        given.pop_back();
    }
    return false;
}

// Each monitor another usable picture than its own, and, where the list holds enough, unlike the others'
// new ones; else each its own draw. A monitor the list offers nothing else keeps its picture.
void monitorPicks(MainView& view, Random& random, UsableEntries& usable) {
    const ListControl& list = view.lbDesktopFile;
    std::vector<int> current;
    for (const MainView::MonitorPicture& monitor : view.monitors)
        current.push_back(pictureIndex(list, monitor.current));
    std::vector<int> given;
    // Fewer pictures than monitors cannot all differ: no need to try.
    const bool enough = list.count() - 1 >= static_cast<int>(current.size());
    if (!enough || !giveDistinct(list, current, given, random, usable)) {
        given.clear();
        for (const int own : current)
            given.push_back(drawUsable(choicesFor(list, own, given, false), random, usable));
    }
    for (std::size_t m = 0; m < view.monitors.size(); ++m)
        if (given[m] >= 1) view.monitors[m].picked = pictureAt(list, given[m]);
}

} // namespace

void unattendedPicks(MainView& view, Services& services) {
    services.random.seedFromClock();
    Formats desktop{PictureFormat::Bmp};
    if (services.wallpaper.abilities().encodedPictures)
        desktop.insert(desktop.end(),
                       {PictureFormat::Jpeg, PictureFormat::Png, PictureFormat::Gif, PictureFormat::Tiff});
    if (view.monitors.empty()) {
        pickShowable(view.lbDesktopFile, services.random, services.files, desktop);
    } else if (view.samePictureOnAllMonitors) {
        // One picture for every monitor, picked as for one desktop from what they share, if anything.
        pickShowable(view.lbDesktopFile, services.random, services.files, desktop);
        if (view.lbDesktopFile.itemIndex() >= 0) view.pickedForAll = selectedPicture(view.lbDesktopFile);
    } else {
        const ListControl& list = view.lbDesktopFile;
        UsableEntries usable(
            [&](int index) { return showable(services.files, pictureAt(list, index), desktop); });
        monitorPicks(view, services.random, usable);
    }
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
