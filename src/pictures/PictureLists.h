#pragma once
// The four picture lists: built from their folders and from the pictures now in use.
#include "platform/MonitorWallpaper.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tolmarin {

// What the Messenger and toolbar pages say where the system has no such target.
inline constexpr char kNoMessenger[] = "このシステムには MSN メッセンジャーがありません";
inline constexpr char kNoToolbar[] = "このシステムには IE のツールバーがありません";

struct MainView;
struct Services;
class ListControl;

// Reads the current wallpaper, style, toolbar picture and (while edtMsgrPath is empty) Messenger's
// Reads the current wallpaper, style, toolbar picture and (while edtMsgrPath is empty) Messenger's
// folder from the registry (and, with more than one monitor where the system keeps a picture per monitor,
// each monitor's picture from the system, into view.monitors), says on the Messenger and toolbar pages
// whether the system has them (see kNoMessenger), fills the four lists, selects the pictures in use and
// raises the desktop and toolbar lists' click notifications, as the program's showing
// (ClickReason::ProgramShows). A missing style value reads as "0". Errors (a registry read, a style value
// that is no number) propagate.
// Which kinds the desktop list takes where the desktop takes more than bitmaps: those of the system's
// installed decoders (asked of the imaging component, which takes a while the first time), or those the
// unattended pick can put in place (the formats whose headers the program reads), which need not ask.
enum class DesktopKinds { SystemDecoders, Pickable };
void BuildPictureLists(MainView& view, Services& services, DesktopKinds kinds = DesktopKinds::SystemDecoders);

// The folder searches BuildPictureLists makes, in its order, for lists of these folders: on a desktop that
// takes every picture kind, all files of its folder (those of a desktop picture kind are kept); bitmaps
// for the browser's toolbar, whatever the system; GIF files for Messenger. A caller that knows the folders
// first may have them searched ahead (FileSystem::searchAhead).
std::vector<std::string> listSearches(const std::string& desktopFolder, const std::string& toolbarFolder,
                                      const std::string& messengerFolder, bool everyDesktopKind);

// The picture an entry selection names: the selected entry resolved against the folder the list's bare
// entries were found in, or "" for the pseudo-entry or no selection.
std::string selectedPicture(const ListControl& list);

// The picture of the list's entry at index, resolved as selectedPicture does; "" for the pseudo-entry or
// an index that names no entry.
std::string pictureAt(const ListControl& list, int index);
// The entry that names the picture: its bare name in the list's folder, its full path elsewhere, 0 for
// "" (none); -1 when the list does not hold it.
int pictureIndex(const ListControl& list, const std::string& path);

// The monitor choice's items: "すべてのモニター", then each monitor by its number, its size in pixels and,
// for the main one, "(メイン)".
std::vector<std::string> monitorChoiceItems(const std::vector<Monitor>& monitors);
// The monitor's name in a message: "モニター 2 (1280 x 1024)".
std::string monitorName(const std::vector<Monitor>& monitors, std::size_t index);
// The monitor choice was changed: selects in the desktop list the picture the chosen monitor will show
// (for every monitor, the one they share, else nothing) by the rule of the picture in use, and raises the
// list's click notification as the program's showing (ClickReason::ProgramShows).
void chooseMonitor(MainView& view);
// The user picked the desktop list's selection (its click raised as ClickReason::UserPicked): it becomes the
// chosen monitor's picture, or every monitor's. Nothing where the desktop is one picture or nothing is
// selected.
void pickForMonitor(MainView& view);

// A picture just made in the desktop's or the toolbar's folder (`list` is lbDesktopFile or
// lbIEToolbarFile): the list is filled from its folder again, the pictures it held from elsewhere kept,
// and the new picture selected and shown (the list's click raised), ready for Apply.
void showNewPicture(MainView& view, ListControl& list, Services& services, const std::string& path);

// Where a browse button's dialog opens: the folder of the selected picture when that is listed by its full
// path (it lies elsewhere), else the folder the list's bare entries were found in.
std::string browseStartFolder(const ListControl& list);

// Which file dialog a browse button opens: bitmaps (with preview), the desktop's pictures (with
// preview) or GIF files.
enum class FileDialogKind { Bitmap, DesktopPicture, Gif };
// A browse button: runs the file dialog of its kind, opened at browseStartFolder, and selects or appends the
// chosen picture in the list; a picture of the folder the list was built from is selected by its bare name.
// Raises the list's click notification: the user's pick (ClickReason::UserPicked), or after a cancel the
// program's showing again of the selection that was there (ClickReason::ProgramShows).
void browseForPicture(ListControl& list, FileDialogKind kind, Services& services);

} // namespace tolmarin
