#pragma once
// The version of the running Windows, and what its desktop takes because of it.
#include "platform/System.h"

namespace tolmarin {

struct WindowsVersion {
    int major = 0;
    int minor = 0;
    bool atLeast(int wantedMajor, int wantedMinor) const {
        return major != wantedMajor ? major > wantedMajor : minor >= wantedMinor;
    }
};

// Vista (6.0) and later set a JPEG, PNG, GIF or TIFF wallpaper themselves and decode those kinds with
// the imaging component every one of them ships; Windows 7 (6.1) added the styles fit and fill, Windows 8
// (6.2) span. Older systems take bitmaps in three styles.
DesktopAbilities desktopAbilities(WindowsVersion version);

} // namespace tolmarin
