#pragma once
// Layout is written in pixels at 96 dots per inch and scaled to the screen's density by one helper.
#include <windows.h>

namespace tolmarin::toolkit {

// A control's place in its parent's client area, in 96-DPI pixels.
struct Bounds96 {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The screen's vertical density (LOGPIXELSY); 96 on a standard screen.
int screenDpi();

inline int scale96(int value, int dpi) { return MulDiv(value, dpi, 96); }

inline RECT scale96(const Bounds96& b, int dpi) {
    const int left = scale96(b.left, dpi), top = scale96(b.top, dpi);
    return RECT{left, top, left + scale96(b.width, dpi), top + scale96(b.height, dpi)};
}

} // namespace tolmarin::toolkit
