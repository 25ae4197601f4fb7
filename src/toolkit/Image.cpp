/*
 * Draws Bitmaps unscaled through StretchDIBits, using a BITMAPINFO built for each pixel format,
 * and provides the Image control, which paints a bitmap or an icon over a button-face fill.
 * setBitmap and setIcon each clear the other, so at most one picture is drawn. With autoSize the
 * window takes the picture's size. The window is transparent to hit testing, so the mouse reaches
 * the window beneath it.
 */
#include "toolkit/Image.h"

#include <vector>

namespace tolmarin::toolkit {

namespace {

// A BITMAPINFO for the bitmap's rows as they lie in memory (top row first, hence the negative height).
std::vector<std::uint8_t> bitmapInfo(const Bitmap& bitmap) {
    const int bits = bitsPerPixel(bitmap.pixelFormat());
    // pf8bit gives 8 bits and a 256-entry colour table; formats above 8 bits get no table.
    const std::size_t colours = bits <= 8 ? (std::size_t{1} << bits) : 0;
    // 16-bit pixels use BI_BITFIELDS: three DWORD masks follow the header, taking the room of
    // three 4-byte RGBQUAD slots.
    const bool bitfields = bitmap.pixelFormat() == PixelFormat::pf16bit;
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) +
                                   sizeof(RGBQUAD) * (colours + (bitfields ? 3 : 0)));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = bitmap.width();
    header->biHeight = -bitmap.height();
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    header->biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
    auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
    if (bitfields) {
        auto* masks = reinterpret_cast<DWORD*>(table);
        masks[0] = bitmap.redMask;
        masks[1] = bitmap.greenMask;
        masks[2] = bitmap.blueMask;
    } else if (colours) {
        header->biClrUsed = static_cast<DWORD>(colours);
        const auto& palette = bitmap.palette();
        // A palette shorter than the table leaves the remaining entries zeroed by the vector's
        // initialisation, that is black.
        for (std::size_t i = 0; i < colours && i < palette.size(); ++i)
            table[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
    }
    return info;
}

} // namespace

void drawBitmap(HDC dc, const Bitmap& bitmap, int x, int y) {
    if (bitmap.empty()) return;
    const std::vector<std::uint8_t> info = bitmapInfo(bitmap);
    // Source and destination have the same size, so nothing is stretched. The rows are read from
    // scanLine(0), the top row, which matches the negative height.
    StretchDIBits(dc, x, y, bitmap.width(), bitmap.height(), 0, 0, bitmap.width(), bitmap.height(),
                  bitmap.scanLine(0), reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                  SRCCOPY);
}

Image::Image(Control& parent, const ImageArgs& args)
    : Container(&parent, -1, args.bounds96), autoSize_(args.autoSize) {
    registerWindowClass(L"TolmarinImage");
    createWindow(L"TolmarinImage", WS_VISIBLE, 0, "");
}

void Image::clear() {
    bitmap_.reset();
    icon_ = nullptr;
    InvalidateRect(handle(), nullptr, TRUE);
}

void Image::setBitmap(Bitmap bitmap) {
    icon_ = nullptr;
    bitmap_ = std::move(bitmap);
    if (autoSize_) fitToPicture(bitmap_->width(), bitmap_->height());
    InvalidateRect(handle(), nullptr, TRUE);
}

void Image::setIcon(HICON icon) {
    bitmap_.reset();
    icon_ = icon;
    if (autoSize_ && icon_) {
        // The icon's box is scale(32), the same size paint draws it at, so autoSize and drawing
        // agree.
        const int size = scale(32);
        fitToPicture(size, size);
    }
    InvalidateRect(handle(), nullptr, TRUE);
}

void Image::fitToPicture(int width, int height) {
    SetWindowPos(handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Image::paint(HDC dc) {
    RECT client{};
    GetClientRect(handle(), &client);
    // The whole client area is filled on each paint, so a smaller picture leaves no stale pixels;
    // this fill stands in for the erase that WM_ERASEBKGND skips.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    if (bitmap_) drawBitmap(dc, *bitmap_, 0, 0);
    if (icon_) {
        const int size = scale(32);
        DrawIconEx(dc, 0, 0, icon_, size, size, 0, nullptr, DI_NORMAL);
    }
}

LRESULT Image::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Claiming the background as erased avoids a second fill; paint covers every pixel itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        const Painting painting = beginPaint(handle());
        if (painting) paint(painting.get().paint.hdc);
        return 0;
    }
    // Mouse messages go to the window underneath, as if the image were not there.
    case WM_NCHITTEST: return HTTRANSPARENT;
    }
    return Container::windowProc(message, wParam, lParam);
}

} // namespace tolmarin::toolkit
