#pragma once
// The conversion page of the running program, as the end-to-end tests drive it: its edits and fit by
// their order on the page, the desktop list's selection, and pictures whose every pixel differs.
#include "e2e/Harness.h"
#include "graphics/Bitmap.h"

#include <chrono>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <thread>

namespace tolmarin::e2e {

// A 24-bit picture whose levels change from pixel to pixel, so that every tap of the filter shows.
inline Bitmap pattern(int width, int height) {
    Bitmap bitmap;
    bitmap.setSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                bitmap.scanLine(y)[3 * x + c] =
                    static_cast<std::uint8_t>((x * 7 + y * 13 + c * 71 + (x ^ y)) & 0xFF);
    return bitmap;
}

namespace conversionPage {

// The page's edits, in order: the picture, the width, the height, the name.
inline HWND edit(HWND window, int index) {
    HWND page = Program::findControl(window, "画像変換");
    return page ? Program::findControlByClass(page, L"Edit", index) : nullptr;
}
inline void setText(HWND control, const std::wstring& text) {
    SendMessageW(control, WM_SETTEXT, 0, LPARAM(text.c_str()));
}
inline void chooseFit(HWND window, int index) { // 収める, 埋める, 引き伸ばす
    // The drop-down whose first item is "収める" (the page has others: the target, the monitor).
    HWND page = Program::findControl(window, "画像変換");
    for (int i = 0; HWND box = Program::findControlByClass(page, L"ComboBox", i); ++i) {
        wchar_t first[16] = {};
        if (SendMessageW(box, CB_GETLBTEXTLEN, 0, 0) < 16) SendMessageW(box, CB_GETLBTEXT, 0, LPARAM(first));
        if (std::wstring(first) == wide("収める")) {
            SendMessageW(box, CB_SETCURSEL, WPARAM(index), 0);
            return;
        }
    }
    ADD_FAILURE() << "no fit choice on the conversion page";
}
// The desktop list's selected entry.
inline std::wstring selectedDesktopEntry(HWND window) {
    HWND list = Program::findControlByClass(window, L"ListBox", 0);
    const auto index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (index < 0) return {};
    std::wstring text(std::size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0)) + 1, L'\0');
    text.resize(std::size_t(SendMessageW(list, LB_GETTEXT, WPARAM(index), LPARAM(text.data()))));
    return text;
}

} // namespace conversionPage
} // namespace tolmarin::e2e
