#include "toolkit/WorkArea.h"

#include <algorithm>

namespace tolmarin::toolkit {

namespace {

BOOL CALLBACK collectWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) reinterpret_cast<std::vector<RECT>*>(data)->push_back(info.rcWork);
    return TRUE;
}

} // namespace

std::vector<RECT> workAreas() {
    std::vector<RECT> areas;
    EnumDisplayMonitors(nullptr, nullptr, collectWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

std::optional<RECT> nearestWorkArea(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return std::nullopt;
    return info.rcWork;
}

bool showsOnAWorkArea(const RECT& window) {
    return std::ranges::any_of(workAreas(), [&](const RECT& work) {
        RECT common{};
        return IntersectRect(&common, &work, &window) != FALSE;
    });
}

RECT moveInside(const RECT& window, const RECT& work) {
    const LONG width = window.right - window.left, height = window.bottom - window.top;
    const LONG x = std::clamp(window.left, work.left, std::max(work.left, work.right - width));
    const LONG y = std::clamp(window.top, work.top, std::max(work.top, work.bottom - height));
    return RECT{x, y, x + width, y + height};
}

POINT keepCaptionReachable(const RECT& window, LONG clientTop, int grip, const std::vector<RECT>& workAreas) {
    // The part of the title bar that can be dragged: its whole height, less the icon on the left and the
    // three buttons on the right (a minimise box brings a disabled maximise box with it).
    const LONG button = GetSystemMetrics(SM_CXSIZE);
    const LONG dragLeft = window.left + button, dragRight = std::max(dragLeft + 1, window.right - 3 * button);
    const LONG captionTop = window.top, captionBottom = std::max(captionTop + 1, clientTop);
    POINT best{0, 0};
    long long bestDistance = -1;
    for (const RECT& work : workAreas) {
        if (work.right <= work.left || work.bottom <= work.top) continue;
        // Vertically the whole caption; horizontally grip pixels of it (less on a narrow screen).
        const LONG need = std::min<LONG>({grip, dragRight - dragLeft, work.right - work.left});
        const LONG dy = captionBottom - captionTop > work.bottom - work.top
                            ? work.top - captionTop
                            : std::clamp<LONG>(0, work.top - captionTop, work.bottom - captionBottom);
        const LONG dx = std::clamp<LONG>(0, work.left + need - dragRight, work.right - need - dragLeft);
        const long long distance = 1LL * dx * dx + 1LL * dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = POINT{dx, dy};
        }
    }
    return best;
}

RECT placeWithinReach(HWND window, Reach reach, int grip) {
    RECT now{};
    GetWindowRect(window, &now);
    const std::optional<RECT> work = nearestWorkArea(window);
    if (reach == Reach::Whole) {
        if (!work) return now;
        RECT fitted = now;
        fitted.right = now.left + std::min(now.right - now.left, work->right - work->left);
        fitted.bottom = now.top + std::min(now.bottom - now.top, work->bottom - work->top);
        return moveInside(fitted, *work);
    }
    if (!showsOnAWorkArea(now)) return work ? moveInside(now, *work) : now;
    // Part of it shows, yet perhaps not enough of the title bar to take hold of with the mouse.
    POINT client{0, 0};
    ClientToScreen(window, &client);
    const POINT offset = keepCaptionReachable(now, client.y, grip, workAreas());
    OffsetRect(&now, offset.x, offset.y);
    return now;
}

} // namespace tolmarin::toolkit
