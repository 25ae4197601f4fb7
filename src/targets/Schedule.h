#pragma once
// The automatic change: which starts of the unattended run the page offers, what it says of the system's
// registration, and bringing that registration to what the page shows.
#include "platform/TaskScheduler.h"

#include <span>
#include <string>

namespace tolmarin {

// The intervals the page offers, as Windows' own slideshow does from a minute to a day.
struct ScheduleInterval {
    int minutes;
    const char* caption;
};
std::span<const ScheduleInterval> scheduleIntervals();
// The caption of any interval in whole minutes ("2 時間 30 分"), the offered ones as listed.
std::string intervalCaption(int minutes);

// What the page shows of a registration: the triggers of one that starts a run, none for one that is
// missing or switched off in the system's own scheduler.
ScheduleChoice shownChoice(const ScheduleRegistration& registration);

// The page's line on the registration, for this program file.
std::string scheduleStateText(const ScheduleAbilities& abilities, const ScheduleRegistration& registration,
                              const std::string& program);

struct ScheduleOutcome {
    enum class Kind { NothingToDo, Done, Failed } kind = Kind::NothingToDo;
    std::string message;      // for Failed: the warning, with the system's reason
    ScheduleRegistration now; // the registration read back afterwards (for Failed: as it could be read)
};

// Registers, changes or removes the registration so that it starts `program` as `wanted` says, and reads
// it back. Nothing when the system already holds that (for this program). A registration that is switched
// off in the system's scheduler is left alone when nothing is wanted: the user turned it off there.
ScheduleOutcome applySchedule(TaskScheduler& scheduler, const ScheduleChoice& wanted,
                              const std::string& program, const std::string& folder);

} // namespace tolmarin
