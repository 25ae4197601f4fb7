#include "platform/Error.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32TaskScheduler.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace tolmarin::win32 {
namespace {

// Wine starts its scheduler service only when asked; Windows runs it always.
void startSchedulerService() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service = OpenServiceW(manager, L"Schedule", SERVICE_START | SERVICE_QUERY_STATUS);
    ASSERT_NE(service, nullptr);
    StartServiceW(service, 0, nullptr); // already running: ERROR_SERVICE_ALREADY_RUNNING
    SERVICE_STATUS status{};
    for (int i = 0;
         i < 100 && QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_RUNNING; ++i)
        Sleep(50);
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

const std::string kProgram = "C:\\Program Files\\Tolmarin ツール\\tolmarin.exe";
const std::string kFolder = "C:\\Program Files\\Tolmarin ツール";

// Task Scheduler 2.0 as the system has it. Wine's keeps a task's name and settings but drops its triggers
// and its action, so what is asserted here is what any system holds: registered, found, removed.
TEST(TaskSchedulerTest, RegistersFindsAndRemovesTheUsersTask) {
    startSchedulerService();
    Win32TaskScheduler scheduler(WindowsVersion{10, 0});
    EXPECT_TRUE(scheduler.abilities().interval);
    scheduler.remove(); // none: nothing happens
    EXPECT_FALSE(scheduler.read().registered);
    scheduler.write({.atLogon = true, .everyInterval = true, .intervalMinutes = 10}, kProgram, kFolder);
    const ScheduleRegistration held = scheduler.read();
    EXPECT_TRUE(held.registered);
    EXPECT_TRUE(held.enabled);
    // Written again whole (a change), still one task.
    scheduler.write({.onUnlockAndWake = true}, kProgram, kFolder);
    EXPECT_TRUE(scheduler.read().registered);
    scheduler.remove();
    EXPECT_FALSE(scheduler.read().registered);
}

// Windows XP's way: the user's Run key, read back whole.
TEST(TaskSchedulerTest, OnWindowsXpTheLogonIsTheUsersRunKey) {
    Win32TaskScheduler scheduler(WindowsVersion{5, 1});
    const ScheduleAbilities abilities = scheduler.abilities();
    EXPECT_TRUE(abilities.available);
    EXPECT_FALSE(abilities.interval);
    EXPECT_FALSE(abilities.unlockAndWake);
    scheduler.remove();
    EXPECT_FALSE(scheduler.read().registered);
    scheduler.write({.atLogon = true}, kProgram, kFolder);
    const ScheduleRegistration held = scheduler.read();
    EXPECT_TRUE(held.registered);
    EXPECT_TRUE(held.choice.atLogon);
    EXPECT_EQ(held.program, kProgram);

    wchar_t command[512] = {};
    DWORD bytes = sizeof command;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                           L"Tolmarin", RRF_RT_REG_SZ, nullptr, command, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(narrow(command), "\"" + kProgram + "\" -a");

    scheduler.write({}, kProgram, kFolder); // nothing ticked: removed
    EXPECT_FALSE(scheduler.read().registered);
}

} // namespace
} // namespace tolmarin::win32
