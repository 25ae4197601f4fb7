#pragma once
// The four picture lists: built from their folders and from the pictures now in use.
#include <string>

namespace tolmarin {

struct MainView;
struct Services;
class ListControl;
class TextControl;

// Reads the current wallpaper, style, toolbar picture and (while edtMsgrPath is empty) Messenger's
// folder from the registry, fills the four lists, selects the pictures in use and raises the desktop
// and toolbar lists' click notifications. Errors (a registry read, the style conversion) propagate.
void BuildPictureLists(MainView& view, Services& services);

// The picture an entry selection names: the selected entry resolved against the list's folder, or ""
// for the pseudo-entry or no selection.
std::string selectedPicture(const ListControl& list, const TextControl& folder);

// Which file dialog a browse button opens: bitmaps (with preview) or GIF files.
enum class FileDialogKind { Bitmap, Gif };
// A browse button: runs the file dialog of its kind and selects or appends the chosen picture in the
// list whose bare entries lie in `folder`; raises the list's click notification, also after a cancel.
void browseForPicture(ListControl& list, const TextControl& folder, FileDialogKind kind, Services& services);

} // namespace tolmarin
