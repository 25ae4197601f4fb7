#pragma once
// An image control: draws a bitmap at its own size from the top-left corner, neither stretched nor
// centred, or an icon; holds nothing when cleared.
#include "graphics/Bitmap.h"
#include "toolkit/Control.h"

#include <optional>

namespace tolmarin::toolkit {

struct ImageArgs {
    Bounds96 bounds96;
    bool autoSize = false; // takes the size of its picture
};

class Image : public Container {
public:
    Image(Control& parent, const ImageArgs& args);

    // The size into which a picture must fit: the control's current size in pixels.
    int width() const { return clientWidth(); }
    int height() const { return clientHeight(); }
    void clear();
    void setBitmap(Bitmap bitmap);
    // Shows an icon (not owned: it must outlive the image), at the icon's size scaled to the screen.
    void setIcon(HICON icon);

    bool empty() const { return !bitmap_ && !icon_; }
    HICON icon() const { return icon_; }

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void paint(HDC dc);
    void fitToPicture(int width, int height);
    bool autoSize_;
    std::optional<Bitmap> bitmap_;
    HICON icon_ = nullptr;
};

// Draws a bitmap at (x, y) at its own size: pictures reach the screen already fitted by the program's
// own filter, never stretched by the system.
void drawBitmap(HDC dc, const Bitmap& bitmap, int x, int y);

} // namespace tolmarin::toolkit
