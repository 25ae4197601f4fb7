/*
 * Supplies the progress throttle's millisecond tick on Windows from GetTickCount.
 */
#include <windows.h>

#include "stretch/StretchFilter.h"

namespace tolmarin {

// The count wraps after about 49.7 days, which the throttle's unsigned difference absorbs.
std::uint32_t systemTickCount() { return static_cast<std::uint32_t>(GetTickCount()); }

} // namespace tolmarin
