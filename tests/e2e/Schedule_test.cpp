// The automatic change registered from the options page of the real program, in the system's own
// scheduler: the Run key where the system is Windows XP, Task Scheduler 2.0 from Vista on.
#include "e2e/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace tolmarin::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kAppDefaults = "Software\\Wine\\AppDefaults\\tolmarin.exe";

bool checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Wine starts its scheduler service only when asked; Windows runs it always.
void startSchedulerService() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service = OpenServiceW(manager, L"Schedule", SERVICE_START | SERVICE_QUERY_STATUS);
    ASSERT_NE(service, nullptr);
    StartServiceW(service, 0, nullptr);
    SERVICE_STATUS status{};
    for (int i = 0;
         i < 100 && QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_RUNNING; ++i)
        Sleep(50);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

// The task files the scheduler keeps, one per task, named after it.
std::filesystem::path tasksFolder() {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return std::filesystem::path(system) / L"Tasks";
}
bool anyTolmarinTask() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tasksFolder(), error))
        if (entry.path().filename().wstring().rfind(L"Tolmarin - ", 0) == 0) return true;
    return false;
}

class ScheduleTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    RegistryGuard run{HKEY_CURRENT_USER, kRunKey, {"Tolmarin"}};
    RegistryGuard version{HKEY_CURRENT_USER, kAppDefaults, {"Version"}};

    void SetUp() override {
        deleteRegistryValue(HKEY_CURRENT_USER, kRunKey, "Tolmarin");
        // Opened on the options page, where the registration is read once the window has painted.
        writeFile(folder.file("tolmarin.ini"), "[MainWindow]\r\nTab=3\r\n");
    }

    // The window with its registration read: the line under the boxes says what the system holds.
    HWND openWindow(Program& program) {
        HWND window = program.waitForWindow("Tolmarin");
        EXPECT_TRUE(waitUntil([&] {
            return Program::findControl(window, "登録されていません。") ||
                   Program::findControl(window, "登録されています。") ||
                   Program::findControl(window, "登録されていますが、切り替えのきっかけがありません。");
        }));
        return window;
    }
};

TEST_F(ScheduleTest, OnWindowsXpTheLogonIsRegisteredInTheRunKeyAndReadBack) {
    writeRegistryText(HKEY_CURRENT_USER, kAppDefaults, "Version", "winxp");
    const std::string program = folder.ansi() + "\\tolmarin.exe";
    {
        Program tolmarin(folder, "");
        HWND window = openWindow(tolmarin);
        HWND logon = Program::findControl(window, "ログオン時に切り替える(&L)");
        ASSERT_NE(logon, nullptr);
        EXPECT_FALSE(checked(logon));
        // XP's Run key starts a run at logon only.
        EXPECT_FALSE(IsWindowEnabled(Program::findControl(window, "一定時間ごとに切り替える(&T)")));
        EXPECT_FALSE(IsWindowEnabled(
            Program::findControl(window, "ロック解除時とスリープからの復帰時にも切り替える(&U)")));
        Program::click(logon);
        ASSERT_TRUE(waitUntil([&] { return checked(logon); }));
        tolmarin.clickButton(window, "適用(&A)");
        EXPECT_TRUE(
            waitUntil([&] { return readRegistryText(HKEY_CURRENT_USER, kRunKey, "Tolmarin").has_value(); }));
        EXPECT_EQ(readRegistryText(HKEY_CURRENT_USER, kRunKey, "Tolmarin").value_or(""),
                  "\"" + program + "\" -a");
        tolmarin.clickButton(window, "キャンセル");
        EXPECT_EQ(tolmarin.waitForExit(), 0u);
    }
    {
        // Started again: the page shows what the system holds.
        Program tolmarin(folder, "");
        HWND window = openWindow(tolmarin);
        ASSERT_NE(Program::findControl(window, "登録されています。"), nullptr);
        HWND logon = Program::findControl(window, "ログオン時に切り替える(&L)");
        EXPECT_TRUE(checked(logon));
        // Unticked and OK: gone.
        Program::click(logon);
        ASSERT_TRUE(waitUntil([&] { return !checked(logon); }));
        tolmarin.clickButton(window, "OK");
        EXPECT_EQ(tolmarin.waitForExit(), 0u);
        EXPECT_FALSE(readRegistryText(HKEY_CURRENT_USER, kRunKey, "Tolmarin").has_value());
    }
    {
        // Cancel registers nothing.
        Program tolmarin(folder, "");
        HWND window = openWindow(tolmarin);
        Program::click(Program::findControl(window, "ログオン時に切り替える(&L)"));
        tolmarin.clickButton(window, "キャンセル");
        EXPECT_EQ(tolmarin.waitForExit(), 0u);
        EXPECT_FALSE(readRegistryText(HKEY_CURRENT_USER, kRunKey, "Tolmarin").has_value());
    }
}

// Task Scheduler 2.0 as Wine has it keeps the task (a file in the system's Tasks folder) but neither its
// triggers nor its action, so the page shows it registered without a trigger; the definition itself is
// tested apart. OK with nothing ticked removes it. An unattended run never asks the scheduler.
TEST_F(ScheduleTest, FromVistaOnTheTaskIsRegisteredInTheSchedulerAndRemoved) {
    startSchedulerService();
    ASSERT_FALSE(anyTolmarinTask());
    {
        Program tolmarin(folder, "-a");
        EXPECT_EQ(tolmarin.waitForExit(), 0u);
    }
    Program tolmarin(folder, "");
    HWND window = openWindow(tolmarin);
    ASSERT_NE(Program::findControl(window, "登録されていません。"), nullptr);
    HWND interval = Program::findControl(window, "一定時間ごとに切り替える(&T)");
    ASSERT_NE(interval, nullptr);
    EXPECT_TRUE(IsWindowEnabled(interval));
    Program::click(interval);
    ASSERT_TRUE(waitUntil([&] { return checked(interval); }));
    tolmarin.clickButton(window, "適用(&A)");
    EXPECT_TRUE(waitUntil(anyTolmarinTask));
    EXPECT_TRUE(waitUntil([&] {
        return Program::findControl(window, "登録されていますが、切り替えのきっかけがありません。") !=
               nullptr;
    }));
    tolmarin.clickButton(window, "OK");
    EXPECT_EQ(tolmarin.waitForExit(), 0u);
    EXPECT_FALSE(anyTolmarinTask());
}

} // namespace
} // namespace tolmarin::e2e
