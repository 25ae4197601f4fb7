#pragma once
// The registration of the unattended run in the forms the system's scheduler takes and gives back: the
// task definition of Task Scheduler 2.0 (Vista and later), an XML text, and the command line of the
// user's Run key (Windows XP, logon only). Texts are UTF-8 here; the caller converts at the system call.
#include "platform/TaskScheduler.h"

#include <optional>
#include <string>

namespace tolmarin {

struct TaskProgram {
    std::string path;          // the program's full path
    std::string folder;        // its working folder
    std::string user;          // the account the task belongs to and runs as ("DOMAIN\user" or "user")
    std::string startBoundary; // local time the interval counts from, "YYYY-MM-DDThh:mm:ss"
};

// One task per user, named after the program and the user; characters the scheduler refuses in a
// name become "_".
std::string scheduleTaskName(const std::string& user);

// The whole task: the triggers ticked, the user's own interactive token at least privilege, on batteries
// too, never two at once, started when available after a missed start, stopped after a few minutes.
std::string taskDefinitionXml(const ScheduleChoice& choice, const TaskProgram& program);

// What a task definition read back from the system says. Unknown elements are passed over; a trigger
// that is switched off counts as not there.
ScheduleRegistration parseTaskDefinition(const std::string& xml);

// "PT10M", "PT1H30M", "P1D": whole minutes; nullopt for a text of another form.
std::optional<int> durationMinutes(const std::string& text);

// The Run key's command line: the quoted path and "-a"; and back, the program a command line starts
// (its first word, quoted or not).
std::string runKeyCommand(const std::string& path);
std::string commandProgram(const std::string& commandLine);

// The longest a task may run before the scheduler stops it: an unattended run that fell back to its
// window with nobody there ends then.
constexpr int kScheduleTimeLimitMinutes = 5;

} // namespace tolmarin
