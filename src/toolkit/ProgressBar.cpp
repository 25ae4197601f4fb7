/*
 * Wraps the system progress control: the constructor fixes its range at 0 to 100, and the position
 * is read from and written to the window itself, clamped when written.
 */
#include "toolkit/ProgressBar.h"

#include <commctrl.h>

#include <algorithm>

namespace tolmarin::toolkit {

ProgressBar::ProgressBar(Control& parent, const ProgressBarArgs& args) : Control(&parent, -1, args.bounds96) {
    createWindow(PROGRESS_CLASSW, WS_VISIBLE, 0, "");
    SendMessageW(handle(), PBM_SETRANGE32, 0, 100);
}

int ProgressBar::position() const { return static_cast<int>(SendMessageW(handle(), PBM_GETPOS, 0, 0)); }

void ProgressBar::setPosition(int percent) {
    SendMessageW(handle(), PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
}

} // namespace tolmarin::toolkit
