#pragma once
// The wallpaper of each monitor through the shell's desktop wallpaper object (Windows 8 and later).
#include "platform/MonitorWallpaper.h"
#include "platform/win32/UniqueHandle.h"

struct IDesktopWallpaper;

namespace tolmarin::win32 {

class Win32MonitorWallpaper : public MonitorWallpaper {
public:
    Win32MonitorWallpaper();
    ~Win32MonitorWallpaper() override; // where the object's interface is known

    // None before Windows 8, or where the system has no such object; the object is made at the first
    // question and kept.
    std::vector<Monitor> monitors() override;
    std::optional<std::string> wallpaper(const std::string& monitorId) override;
    bool setWallpaper(const std::string& monitorId, const std::string& path) override;
    bool setPosition(int style) override;

private:
    IDesktopWallpaper* object();
    ComObject<IDesktopWallpaper> object_;
    bool asked_ = false;
};

} // namespace tolmarin::win32
