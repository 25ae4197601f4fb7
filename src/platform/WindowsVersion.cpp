/*
 * Derives the desktop's abilities from the version: encoded pictures from 6.0; six styles from
 * 6.2, five from 6.1, three before.
 */
#include "platform/WindowsVersion.h"

namespace tolmarin {

DesktopAbilities desktopAbilities(WindowsVersion version) {
    DesktopAbilities abilities;
    abilities.encodedPictures = version.atLeast(6, 0);
    abilities.styles = version.atLeast(6, 2) ? 6 : version.atLeast(6, 1) ? 5 : 3;
    return abilities;
}

} // namespace tolmarin
