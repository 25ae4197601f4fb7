#include "targets/Unattended.h"

#include "pictures/PictureLists.h"
#include "platform/System.h"
#include "view/MainView.h"

#include <algorithm>
#include <vector>

namespace tolmarin {

void randomPick(ListControl& list, Random& random) {
    const int count = list.count();
    const int selected = list.itemIndex();
    if (count <= 1) return;
    if (count == 2) {
        // The one picture replaces the pseudo-entry; a list with nothing selected keeps nothing.
        if (selected == 0) list.setItemIndex(1);
        return;
    }
    // Any picture but the one selected now; with the pseudo-entry or nothing selected the first draw
    // always stands.
    int choice;
    do {
        choice = random.below(count - 1) + 1;
    } while (choice == selected);
    list.setItemIndex(choice);
}

namespace {

// Each monitor its own random picture (none where the list offers no other).
void monitorPicks(MainView& view, Random& random) {
    const ListControl& list = view.lbDesktopFile;
    std::vector<int> taken;
    for (MainView::MonitorPicture& monitor : view.monitors) {
        const int current = pictureIndex(list, monitor.current);
        std::vector<int> fresh, other;
        for (int i = 1; i < list.count(); ++i) {
            if (i == current) continue;
            other.push_back(i);
            if (std::find(taken.begin(), taken.end(), i) == taken.end()) fresh.push_back(i);
        }
        // Another picture than the monitor's own, and one no other monitor has just been given where the
        // list holds enough of them.
        const std::vector<int>& choices = fresh.empty() ? other : fresh;
        if (choices.empty()) continue;
        const int choice = choices[static_cast<std::size_t>(random.below(static_cast<int>(choices.size())))];
        taken.push_back(choice);
        monitor.picked = pictureAt(list, choice);
    }
}

} // namespace

void unattendedPicks(MainView& view, Random& random) {
    random.seedFromClock();
    if (view.monitors.empty()) {
        randomPick(view.lbDesktopFile, random);
    } else if (view.samePictureOnAllMonitors) {
        // One picture for every monitor, picked as for one desktop from what they share, if anything.
        randomPick(view.lbDesktopFile, random);
        if (view.lbDesktopFile.itemIndex() >= 0) view.pickedForAll = selectedPicture(view.lbDesktopFile);
    } else {
        monitorPicks(view, random);
    }
    randomPick(view.lbMsgrFile, random);
    randomPick(view.lbIEToolbarFile, random);
    // logo.gif is never changed by an unattended run.
    view.lbMsgrLogoFile.setItemIndex(-1);
}

} // namespace tolmarin
