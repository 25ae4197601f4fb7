#pragma once
// The desktop wallpaper through SystemParametersInfoA.
#include "platform/System.h"

namespace tolmarin::win32 {

class Win32Wallpaper : public Wallpaper {
public:
    bool setDeskWallpaper(const std::string& path, unsigned flags) override;
};

} // namespace tolmarin::win32
