#pragma once
// The clean-up of temporary files that an ended copy of the program left behind.
#include <string>

namespace tolmarin::win32 {

// Temporary files that a copy of this program left when it was ended in the middle of a save or a copy
// (killed, or the machine went down): each a whole copy of what was being written, which nothing else
// would remove. Removes those of the folder (given with its trailing backslash) that this machine
// (`machine`, as thisMachine() gives it) made and whose process has ended. Only its own machine can tell
// whether a process runs: on a folder shared by two computers, or by two Wine servers, the same process
// id may be a live copy there, so another machine's file is left to that machine.
void removeStaleTemporaryFiles(const std::string& folder, const std::string& machine);

} // namespace tolmarin::win32
