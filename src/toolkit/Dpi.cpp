/*
 * Reads the screen's vertical density from a borrowed screen device context, falling back to 96.
 */
#include "toolkit/Dpi.h"

#include "toolkit/Handle.h"

namespace tolmarin::toolkit {

int screenDpi() {
    const WindowDc screen = borrowDc(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.get().dc, LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

} // namespace tolmarin::toolkit
