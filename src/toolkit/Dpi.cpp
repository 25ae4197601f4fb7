#include "toolkit/Dpi.h"

#include "toolkit/Handle.h"

namespace tolmarin::toolkit {

int screenDpi() {
    const WindowDc screen(nullptr);
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

} // namespace tolmarin::toolkit
