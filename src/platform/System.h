#pragma once
// The remaining operating-system services: wallpaper, shell, random numbers, clock.
#include <cstdint>
#include <string>

namespace tolmarin {

// What the running system's desktop takes: bitmaps only, or JPEG, PNG, GIF and TIFF pictures too; and
// how many of the wallpaper styles (centre, tile, stretch, fit, fill, span, in this order) it offers.
struct DesktopAbilities {
    bool encodedPictures = false;
    int styles = 3;
};

class Wallpaper {
public:
    virtual ~Wallpaper() = default;
    // SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, path, flags); false when the system refuses, or
    // could not take the path whole (MAX_PATH characters or more).
    virtual bool setDeskWallpaper(const std::string& path, unsigned flags) = 0;
    // Sets the wallpaper now in use (the current user's Wallpaper value) again, so that a new style shows
    // on it, by the very name the profile holds (its environment variables expanded for the system, the
    // value itself kept in its form). A path the system could not take whole is left as it is. False when
    // the system refuses.
    virtual bool reapplyDeskWallpaper(unsigned flags) = 0;
    // What the desktop of the running system takes; bitmaps in three styles unless told otherwise.
    virtual DesktopAbilities abilities() const { return {}; }
};

constexpr unsigned kSpifUpdateIniFile = 1;
constexpr unsigned kSpifSendChange = 2;

class Shell {
public:
    virtual ~Shell() = default;
    // ShellExecute(desktop window, "open", target, none, none, SW_SHOW); the result is not looked at.
    virtual void open(const std::string& target) = 0;
};

// Uniform integers; seeded once from the clock.
class Random {
public:
    virtual ~Random() = default;
    virtual void seedFromClock() = 0;
    // Uniform over [0, n), n >= 1, without modulo bias.
    virtual int below(int n) = 0;
};

} // namespace tolmarin
