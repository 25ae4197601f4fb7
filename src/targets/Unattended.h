#pragma once
// The random choices of an unattended run.
namespace tolmarin {

struct MainView;
class ListControl;
class Random;

// One list: never the pseudo-entry; with three or more entries never the entry selected before.
void randomPick(ListControl& list, Random& random);

// Seeds the generator from the clock, picks in the desktop, Messenger and toolbar lists in this order
// and clears the logo list's selection. With a picture per monitor (view.monitors) each monitor is given
// a picture other than its own, and, where the list holds enough, other than the others' new ones; or,
// with view.samePictureOnAllMonitors, one picture for all of them, picked as for one desktop. The caller then
// runs the Apply command.
void unattendedPicks(MainView& view, Random& random);

} // namespace tolmarin
