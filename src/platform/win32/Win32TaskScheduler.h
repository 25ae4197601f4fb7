#pragma once
// The system's scheduler: Task Scheduler 2.0 on Vista and later (one task per user, listed in Windows'
// Task Scheduler), the current user's Run key on Windows XP (a start at logon only).
#include "platform/TaskScheduler.h"
#include "platform/WindowsVersion.h"

#include <string>

namespace tolmarin::win32 {

class Win32TaskScheduler final : public TaskScheduler {
public:
    // As the running Windows offers it; or as the given version would (tests take XP's way on any system).
    Win32TaskScheduler();
    explicit Win32TaskScheduler(WindowsVersion version);
    ScheduleAbilities abilities() const override;
    ScheduleRegistration read() override;
    void write(const ScheduleChoice& choice, const std::string& program, const std::string& folder) override;
    void remove() override;

private:
    // The account, asked of the system when first needed (never by a run that does not touch the schedule).
    const std::string& user();
    bool taskScheduler2_;
    std::string user_;
};

} // namespace tolmarin::win32
