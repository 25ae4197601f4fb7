#pragma once
// The four picture lists: built from their folders and from the pictures now in use.
#include <string>

namespace tolmarin {

struct MainView;
struct Services;

// Reads the current wallpaper, style, toolbar picture and (while edtMsgrPath is empty) Messenger's
// folder from the registry, fills the four lists, selects the pictures in use and raises the desktop
// and toolbar lists' click notifications. Errors (a registry read, the style conversion) propagate.
void BuildPictureLists(MainView& view, Services& services);

// The four browse buttons: which list a picture is added to.
enum class BrowseButton { DesktopFile, MsgrFile, MsgrLogoFile, IEToolbarFile };
// Runs the button's file dialog and selects or appends the chosen picture; raises the list's click
// notification, also after a cancel.
void BrowseForPicture(MainView& view, Services& services, BrowseButton button);

} // namespace tolmarin
