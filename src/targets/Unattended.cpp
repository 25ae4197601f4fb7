#include "targets/Unattended.h"

#include "platform/MainView.h"
#include "platform/System.h"

namespace tolmarin {

void RandomPick(ListControl& list, Random& random) {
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

void UnattendedPicks(MainView& view, Random& random) {
    random.seedFromClock();
    RandomPick(view.lbDesktopFile, random);
    RandomPick(view.lbMsgrFile, random);
    RandomPick(view.lbIEToolbarFile, random);
    // logo.gif is never changed by an unattended run.
    view.lbMsgrLogoFile.setItemIndex(-1);
}

} // namespace tolmarin
