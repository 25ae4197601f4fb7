#pragma once
// The desktop wallpaper through SystemParametersInfo.
#include "platform/System.h"

namespace tolmarin::win32 {

class Win32Wallpaper : public Wallpaper {
public:
    bool setDeskWallpaper(const std::string& path, unsigned flags) override;
    // Read and set through the wide functions, so that every character of the name survives.
    bool reapplyDeskWallpaper(unsigned flags) override;
    // By the version of the running system.
    DesktopAbilities abilities() const override;
};

} // namespace tolmarin::win32
