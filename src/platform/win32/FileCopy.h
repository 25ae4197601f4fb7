#pragma once
// A file copied over another in one step.
#include <windows.h>

#include <string>

namespace tolmarin::win32 {

// Copies to a temporary file beside the target, then renames it into the target's place in one step,
// so that a failed or interrupted copy leaves the old target (or none) and never a partial one. A
// read-only target or a folder is never replaced. In a folder where no new file can be made, an
// existing target is rewritten in place, and its old content written back when the copy fails.
// Temporary files of ours that an ended copy of the program left in the folder are removed first.
// `machine` names this machine's temporary files (thisMachine()). ERROR_SUCCESS, or the system's code
// for why the copy did not happen (a target the copy may not replace is refused as access denied).
DWORD copyReplacing(const std::string& source, const std::string& target, const std::string& machine);

} // namespace tolmarin::win32
