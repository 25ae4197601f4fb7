#pragma once
// The random choices of an unattended run, and the exit code it ends with.
#include "targets/Outcome.h"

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
// and clears the logo list's selection. With a picture per monitor (view.monitors) each monitor is given
// a picture other than its own, and, where the list holds enough, other than the others' new ones; or,
// with view.samePictureOnAllMonitors, one picture for all of them, picked as for one desktop. A picture
// file its target cannot show (one named or made as a kind the target does not take, with a damaged or
// too large header, or cut short) is never picked, for one desktop or any monitor; the lists still hold
// it. The caller then runs the Apply command.
void unattendedPicks(MainView& view, Services& services);

// The process's exit codes, so that a scheduler or a logon script can tell a change that did not happen
// from one that did: the run completed (and always for the window's own runs); an unattended run fell
// back to the window after an error; the program could not start (its window could not be made); an
// unattended run went to its end but something it was to do did not happen.
constexpr int kRunCompleted = 0, kFellBackToWindow = 1, kCouldNotStart = 2, kSomethingFailed = 3;

// An unattended run's exit code from what it did: ranToItsEnd, when it applied, saved and ended without
// showing the window; outcomes, those of its Apply command and of its settings' save. Only outcomes count,
// never the boxes shown on the way.
int unattendedExitCode(bool ranToItsEnd, const Outcomes& outcomes);

} // namespace tolmarin
