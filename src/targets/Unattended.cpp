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

// Gives monitors from the first onwards each a random picture unlike the others' new ones; a draw that
// leaves a later monitor nothing is drawn again among the rest.
bool giveDistinct(const ListControl& list, const std::vector<int>& current, std::vector<int>& given,
                  Random& random) {
    if (given.size() == current.size()) return true;
    std::vector<int> choices = choicesFor(list, current[given.size()], given, true);
    while (!choices.empty()) {
        const auto drawn = choices.begin() + random.below(static_cast<int>(choices.size()));
        given.push_back(*drawn);
        if (giveDistinct(list, current, given, random)) return true;
        given.pop_back();
        choices.erase(drawn);
    }
    return false;
}

// Each monitor another picture than its own, and, where the list holds enough, unlike the others' new
// ones; else each its own draw. A monitor the list offers nothing else keeps its picture.
void monitorPicks(MainView& view, Random& random) {
    const ListControl& list = view.lbDesktopFile;
    std::vector<int> current;
    for (const MainView::MonitorPicture& monitor : view.monitors)
        current.push_back(pictureIndex(list, monitor.current));
    std::vector<int> given;
    // Fewer pictures than monitors cannot all differ: no need to try.
    const bool enough = list.count() - 1 >= static_cast<int>(current.size());
    if (!enough || !giveDistinct(list, current, given, random)) {
        given.clear();
        for (const int own : current) {
            const std::vector<int> choices = choicesFor(list, own, given, false);
            given.push_back(
                choices.empty()
                    ? -1
                    : choices[static_cast<std::size_t>(random.below(static_cast<int>(choices.size())))]);
        }
    }
    for (std::size_t m = 0; m < view.monitors.size(); ++m)
        if (given[m] >= 1) view.monitors[m].picked = pictureAt(list, given[m]);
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
