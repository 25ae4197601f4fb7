#include "targets/Unattended.h"

#include "platform/System.h"
#include "view/MainView.h"

#include <algorithm>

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

void unattendedPicks(MainView& view, Random& random) {
    random.seedFromClock();
    randomPick(view.lbDesktopFile, random);
    randomPick(view.lbMsgrFile, random);
    randomPick(view.lbIEToolbarFile, random);
    // logo.gif is never changed by an unattended run.
    view.lbMsgrLogoFile.setItemIndex(-1);
}

int unattendedExitCode(bool ranToItsEnd, const Outcomes& outcomes) {
    if (!ranToItsEnd) return kFellBackToWindow;
    const bool somethingFailed = std::ranges::any_of(outcomes, &Outcome::failed);
    return somethingFailed ? kSomethingFailed : kRunCompleted;
}

} // namespace tolmarin
