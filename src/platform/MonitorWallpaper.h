#pragma once
// The wallpaper of each monitor, where the system keeps one per monitor (Windows 8 and later).
#include <optional>
#include <string>
#include <vector>

namespace tolmarin {

struct Monitor {
    std::string id; // the system's name of the monitor (its device path)
    int width = 0;  // in pixels
    int height = 0;
    bool primary = false; // the main monitor
};

class MonitorWallpaper {
public:
    virtual ~MonitorWallpaper() = default;
    // The monitors attached now, in the system's order; empty where the system keeps no picture per
    // monitor (before Windows 8) or cannot be asked.
    virtual std::vector<Monitor> monitors() = 0;
    // The picture the monitor shows now ("" for none); nothing when the system cannot tell.
    virtual std::optional<std::string> wallpaper(const std::string& monitorId) = 0;
    // Sets one monitor's picture, or every monitor's for an empty id; "" as the path removes it. False
    // when the system refuses.
    virtual bool setWallpaper(const std::string& monitorId, const std::string& path) = 0;
    // The style for every monitor, by its index among centre, tile, stretch, fit, fill and span. False
    // when the system refuses.
    virtual bool setPosition(int style) = 0;
};

} // namespace tolmarin
