#pragma once
// The clean-up of temporary files that an ended copy of the program left behind.
#include <string>

namespace tolmarin::win32 {

// Temporary files that a copy of this program left when it was ended in the middle of a save or a copy
// (killed, or the machine went down): each a whole copy of what was being written, which nothing else
// would remove. Removes those of the folder (given with its trailing backslash) whose owner has ended.
void removeStaleTemporaryFiles(const std::string& folder);

} // namespace tolmarin::win32
