#pragma once
// What the Apply command and the settings' save did, target by target. The warnings the user is shown
// and the exit code of an unattended run both follow from it, so that a new message changes neither
// what happened nor what a scheduler is told.
#include <exception>
#include <string>
#include <vector>

namespace tolmarin {

class Dialogs;
class FileSystem;
struct MainView;

// The desktop wallpaper, the toolbar's bitmap, Messenger's lvback.gif and logo.gif, and the settings
// file written at the close.
enum class Target { Desktop, Toolbar, MessengerBackground, MessengerLogo, Settings };

enum class Result {
    Done,        // the target was changed (or written) as asked
    NothingToDo, // nothing was asked of it, or the condition leaves nothing to do (a key that is not there)
    Failed,      // it was asked and did not happen; `reason` says why
};

struct Outcome {
    Target target;
    Result result = Result::Done;
    // Failed: why, in the user's words.
    std::string reason{};
    // Failed by an error that a system operation raised (a registry write refused, a file that cannot be
    // written): the toolkit's error box reports it, not a warning of ours; `reason` is its message.
    std::exception_ptr error{};

    bool failed() const { return result == Result::Failed; }
};

// A command's outcomes in the order its targets were reached; a target after an error is not reached.
using Outcomes = std::vector<Outcome>;

// An outcome's box: the warning of a failure the program found itself. Done, nothing to do and a raised
// error show none here (the error is the toolkit's error box).
void warnOf(const Outcome& outcome, Dialogs& dialogs);

// Raises again the error that ended a command, for the toolkit's error box; returns when none did.
void raiseError(const Outcomes& outcomes);

// The settings written back when the window closes (SaveSettings), as an outcome: done; failed with the
// folders the file cannot hold (the user is told which, and that the next start returns to the settings
// before); or failed with the error that kept the file from being written.
Outcome saveSettingsAtClose(MainView& view, FileSystem& files, const std::string& exeName);

} // namespace tolmarin
