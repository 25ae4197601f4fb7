#pragma once
// The Apply command and the two buttons that act on the targets at once.
#include "targets/Outcome.h"

namespace tolmarin {

struct MainView;
struct Services;

// Desktop, toolbar and Messenger sections in this order, each gated by its permission box. A list
// without a selection keeps its picture (the desktop section still writes the style, unless none is
// selected, and sets the wallpaper in use again); "(なし)" removes it. A picture that does not exist is
// never put in place: each target warns instead. With a picture per monitor (view.monitors), the desktop
// section sets each monitor whose picture was picked, and the style for all. Returns what happened to
// each target, in this order (one without permission: nothing to do), each failure's warning shown as it
// happened. A failed registry write ends the command: it is the last outcome, with its error, which the
// caller raises again (raiseError) for the toolkit's error box.
Outcomes applyCommand(MainView& view, Services& services);

// btnDelIEToolbar: asks, then deletes the toolbar's BackBitmap value; silent otherwise.
void deleteToolbarBackground(Services& services);

// btnBackupMsgr: copies lvback.gif and logo.gif from Messenger's folder to places the user picks.
void backupMessengerFiles(MainView& view, Services& services);

} // namespace tolmarin
