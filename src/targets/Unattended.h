#pragma once
// The random choices of an unattended run, and the exit code it ends with.
#include "targets/Outcome.h"

namespace tolmarin {

struct MainView;
class ListControl;
class Random;

// One list: never the pseudo-entry; with three or more entries never the entry selected before.
void randomPick(ListControl& list, Random& random);

// Seeds the generator from the clock, picks in the desktop, Messenger and toolbar lists in this order
// and clears the logo list's selection. The caller then runs the Apply command.
void unattendedPicks(MainView& view, Random& random);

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
