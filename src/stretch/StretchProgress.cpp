#include "stretch/StretchFilter.h"

namespace tolmarin {

namespace {
// The tick of the last delivered report or restart. One value for the whole process, unguarded: the
// filter runs on one thread.
std::uint32_t progressClock = 0;
StretchTickSource tickSource = nullptr;

std::uint32_t currentTick() { return tickSource ? tickSource() : systemTickCount(); }
} // namespace

void setStretchTickSource(StretchTickSource source) { tickSource = source; }

void ReportProgress(std::int32_t percent, TStretchProgress progress) {
    if (!progress) return;
    if (percent == 0) {
        progressClock = currentTick();
        return;
    }
    // Unsigned difference: right across the wrap of the tick counter.
    if (static_cast<std::uint32_t>(currentTick() - progressClock) < 50) return;
    progress(percent);
    // Counted from the end of the delivery, so time spent in the procedure does not count.
    progressClock = currentTick();
}

} // namespace tolmarin
