#pragma once
// Keeping windows where the user can reach them: the work areas of the monitors (each screen less its
// taskbar and docked bars) and the least moves that bring a window onto them. Forms and the system's
// dialogs are kept by these same rules.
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

// How far a window (its outer rectangle; its client area starts at screen y clientTop) must move for grip
// pixels of its title bar's free part, over the title bar's whole height, to lie in one of the work areas:
// the shortest such move, {0, 0} when the title bar can be taken hold of where it is.
POINT keepCaptionReachable(const RECT& window, LONG clientTop, int grip, const std::vector<RECT>& workAreas);

} // namespace tolmarin::toolkit
