#pragma once
// The system's scheduler as the program uses it: one registration per user that starts this program's
// unattended run ("-a") at logon, at an interval, and on unlock and after sleep. The system keeps it,
// so nothing of ours runs between two changes.
#include <string>

namespace tolmarin {

// When the unattended run is started. Every field false: nothing is registered.
struct ScheduleChoice {
    bool atLogon = false;
    bool everyInterval = false;
    int intervalMinutes = 60; // from 1 minute to 1 day; read only when everyInterval
    bool onUnlockAndWake = false;

    bool any() const { return atLogon || everyInterval || onUnlockAndWake; }
    friend bool operator==(const ScheduleChoice& a, const ScheduleChoice& b) {
        return a.atLogon == b.atLogon && a.everyInterval == b.everyInterval &&
               (!a.everyInterval || a.intervalMinutes == b.intervalMinutes) &&
               a.onUnlockAndWake == b.onUnlockAndWake;
    }
};

// What the system holds for this user.
struct ScheduleRegistration {
    bool registered = false; // the system holds a registration of this program's name for this user
    bool enabled = true;     // false: registered, but turned off (in the system's own scheduler)
    ScheduleChoice choice;   // its triggers, as far as the system tells them
    std::string program;     // the program it starts; empty when the system does not say
};

// What the running system's scheduler can start a run on.
struct ScheduleAbilities {
    bool available = false; // false: no scheduler the program can register with
    bool interval = false;  // repeated at an interval
    bool unlockAndWake = false;
};

class TaskScheduler {
public:
    virtual ~TaskScheduler() = default;
    virtual ScheduleAbilities abilities() const = 0;
    // Throws Error with the system's reason when the system cannot be asked.
    virtual ScheduleRegistration read() = 0;
    // Registers (or replaces, whole) the registration that starts `program` with "-a" in `folder`.
    // Throws Error with the system's reason when the system refuses; the old registration then stays.
    virtual void write(const ScheduleChoice& choice, const std::string& program,
                       const std::string& folder) = 0;
    // Removes the registration; nothing when there is none. Throws Error when the system refuses.
    virtual void remove() = 0;
};

} // namespace tolmarin
