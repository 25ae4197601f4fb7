#pragma once
// The random choices of an unattended run.
namespace tolmarin {

struct MainView;
class ListControl;
class Random;

// One list: never the pseudo-entry; with three or more entries never the entry selected before.
void randomPick(ListControl& list, Random& random);

// Seeds the generator from the clock, picks in the desktop, Messenger and toolbar lists in this order
// and clears the logo list's selection. The caller then runs the Apply command.
void unattendedPicks(MainView& view, Random& random);

} // namespace tolmarin
