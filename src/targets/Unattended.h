#pragma once
// The random choices of an unattended run.
#include <functional>

namespace tolmarin {

struct MainView;
struct Services;
class ListControl;
class Random;

// One list: never the pseudo-entry; with three or more entries never the entry selected before. An
// entry that `usable` refuses (each asked at most once) is left out and another drawn; with none left
// the selection stays as it is. No `usable`: every entry is.
void randomPick(ListControl& list, Random& random, const std::function<bool(int index)>& usable = {});

// Seeds the generator from the clock, picks in the desktop, Messenger and toolbar lists in this order
// and clears the logo list's selection. A picture file its target cannot show (one named or made as a
// kind the target does not take, with a damaged or too large header, or cut short) is never picked; the
// lists still hold it. The caller then runs the Apply command.
void unattendedPicks(MainView& view, Services& services);

} // namespace tolmarin
