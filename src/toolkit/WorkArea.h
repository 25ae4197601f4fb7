#pragma once
// Keeping windows where the user can reach them: the work areas of the monitors (each screen less its
// taskbar and docked bars) and the least moves that bring a window onto them. A window no part of which
// shows on any work area (a monitor removed since, a position saved elsewhere) comes wholly onto the
// nearest one. Beyond that, two kinds of window are kept by two rules, for a reason each:
//   - a form stands where the user put it (its place is saved with the settings): it moves only as far
//     as lets the mouse take hold of its title bar, and may otherwise lie partly off the screen;
//   - a dialog of the system's (the picture dialog) stands where the system put it, beside its owner,
//     and is of use only whole (its buttons and its preview pane at its edges): it comes wholly inside,
//     no larger than the work area.
#include <windows.h>

#include <optional>
#include <vector>

namespace tolmarin::toolkit {

// The work area of every monitor.
std::vector<RECT> workAreas();

// The work area of the monitor nearest to the window; none when the system cannot tell.
std::optional<RECT> nearestWorkArea(HWND window);

// Whether some work area shows part of the rectangle.
bool showsOnAWorkArea(const RECT& window);

// The window moved by the least distance that puts it wholly inside the work area; a window wider or
// taller than the work area gets the work area's left or top edge.
RECT moveInside(const RECT& window, const RECT& work);

enum class Reach {
    TitleBar, // a form: its title bar within the mouse's reach
    Whole,    // a dialog of the system's: wholly inside, no larger than the work area
};

// The outer rectangle where the window can be reached by the rule of its kind; its own when it can
// already. grip: the width of free title bar that must show (for Reach::TitleBar).
RECT placeWithinReach(HWND window, Reach reach, int grip = 0);

// How far a window (its outer rectangle; its client area starts at screen y clientTop) must move for grip
// pixels of its title bar's free part, over the title bar's whole height, to lie in one of the work areas:
// the shortest such move, {0, 0} when the title bar can be taken hold of where it is.
POINT keepCaptionReachable(const RECT& window, LONG clientTop, int grip, const std::vector<RECT>& workAreas);

} // namespace tolmarin::toolkit
