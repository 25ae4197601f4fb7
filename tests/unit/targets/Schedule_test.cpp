/*
 * Tests applySchedule against an in-memory TaskScheduler that logs each call, holds one
 * registration, and can refuse reads or writes or silently drop writes. The cases show that
 * applySchedule reads what the system holds first. It writes or removes only when the wanted
 * choice, the program or the enabled state differs, and it reads back after a change. A refusal
 * becomes a Failed outcome with a message and leaves the held registration as it was. The last
 * test covers interval captions, plus the state text and shown choice derived from a registration.
 */
#include "platform/Error.h"
#include "targets/Schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tolmarin {
namespace {

// The system's scheduler in memory: what it holds, what it was asked, and a refusal on demand.
class FakeScheduler final : public TaskScheduler {
public:
    // What the system holds; tests set it directly to start from an existing registration.
    ScheduleRegistration held;
    std::optional<std::string> refuseWrites, refuseReads;
    bool dropsWrites = false; // answers a write as done but keeps nothing
    // Every call in order, with the program and folder a write got, so a test can prove that
    // NothingToDo wrote nothing.
    std::vector<std::string> calls;

    ScheduleAbilities abilities() const override {
        return {.available = true, .interval = true, .unlockAndWake = true};
    }
    ScheduleRegistration read() override {
        calls.push_back("read");
        if (refuseReads) throw Error(*refuseReads);
        return held;
    }
    void write(const ScheduleChoice& choice, const std::string& program, const std::string& folder) override {
        calls.push_back("write " + program + " in " + folder);
        if (refuseWrites) throw Error(*refuseWrites);
        if (dropsWrites) return;
        // The folder is not kept, so only the program path tells one copy's registration from
        // another's.
        held = {.registered = true, .enabled = true, .choice = choice, .program = program};
    }
    void remove() override {
        calls.push_back("remove");
        if (refuseWrites) throw Error(*refuseWrites);
        // Removal resets to a default registration, which reads as not registered.
        held = {};
    }
};

const std::string kProgram = R"(C:\Tools\Tolmarin\tolmarin.exe)";
const std::string kFolder = R"(C:\Tools\Tolmarin)";
const ScheduleChoice kHourly{.everyInterval = true, .intervalMinutes = 60};

using Kind = ScheduleOutcome::Kind;

TEST(ApplyScheduleTest, RegistersChangesAndRemovesByWhatTheSystemHolds) {
    FakeScheduler scheduler;
    ScheduleOutcome outcome = applySchedule(scheduler, kHourly, kProgram, kFolder);
    EXPECT_EQ(outcome.kind, Kind::Done);
    EXPECT_EQ(outcome.now.choice, kHourly);
    // On an empty scheduler: one read to compare, the write, then a read-back to confirm it took.
    EXPECT_EQ(scheduler.calls,
              (std::vector<std::string>{"read", "write " + kProgram + " in " + kFolder, "read"}));

    // The same again: nothing to do, nothing written.
    scheduler.calls.clear();
    EXPECT_EQ(applySchedule(scheduler, kHourly, kProgram, kFolder).kind, Kind::NothingToDo);
    EXPECT_EQ(scheduler.calls, std::vector<std::string>{"read"});

    // Another interval replaces it; the same path in other letter case is the same program.
    const ScheduleChoice daily{.everyInterval = true, .intervalMinutes = 1440};
    EXPECT_EQ(applySchedule(scheduler, daily, kProgram, kFolder).kind, Kind::Done);
    EXPECT_EQ(scheduler.held.choice, daily);
    // Differs from kProgram only in letter case, yet yields NothingToDo, so program paths are
    // compared without regard to case.
    EXPECT_EQ(applySchedule(scheduler, daily, R"(c:\tools\TOLMARIN\tolmarin.exe)", kFolder).kind,
              Kind::NothingToDo);

    // Nothing ticked removes it.
    EXPECT_EQ(applySchedule(scheduler, {}, kProgram, kFolder).kind, Kind::Done);
    EXPECT_FALSE(scheduler.held.registered);
    scheduler.calls.clear();
    // An empty choice with nothing registered needs no remove: only the read happens.
    EXPECT_EQ(applySchedule(scheduler, {}, kProgram, kFolder).kind, Kind::NothingToDo);
    EXPECT_EQ(scheduler.calls, std::vector<std::string>{"read"});
}

TEST(ApplyScheduleTest, ARegistrationOfAnotherCopyOrSwitchedOffIsReplaced) {
    FakeScheduler scheduler;
    scheduler.held = {
        .registered = true, .enabled = true, .choice = kHourly, .program = R"(D:\Old\tolmarin.exe)"};
    EXPECT_EQ(applySchedule(scheduler, kHourly, kProgram, kFolder).kind, Kind::Done);
    EXPECT_EQ(scheduler.held.program, kProgram);

    // Same choice and program but disabled still counts as a difference, and the write enables it
    // again.
    scheduler.held.enabled = false;
    EXPECT_EQ(applySchedule(scheduler, kHourly, kProgram, kFolder).kind, Kind::Done);
    EXPECT_TRUE(scheduler.held.enabled);

    // Switched off by the user in the system's scheduler, with nothing ticked here: left as the user made it.
    scheduler.held.enabled = false;
    scheduler.calls.clear();
    // Unlike the hourly case above, an empty choice does not remove a disabled registration.
    EXPECT_EQ(applySchedule(scheduler, {}, kProgram, kFolder).kind, Kind::NothingToDo);
    EXPECT_TRUE(scheduler.held.registered);
    EXPECT_EQ(scheduler.calls, std::vector<std::string>{"read"});
}

TEST(ApplyScheduleTest, ARefusalSaysWhyAndLeavesTheRegistrationAsItWas) {
    const ScheduleRegistration old{
        .registered = true, .enabled = true, .choice = {.atLogon = true}, .program = kProgram};
    // The expected message is the operation's own line, then a newline and the scheduler's error
    // text when there is one.
    struct Case {
        const char* name;
        ScheduleChoice wanted;
        bool refuseWrite, refuseRead, drop;
        const char* message;
    } cases[] = {
        {"write refused", kHourly, true, false, false,
         "自動切り替えを登録できませんでした。\nアクセスが拒否されました。"},
        {"remove refused",
         {},
         true,
         false,
         false,
         "自動切り替えの登録を解除できませんでした。\nアクセスが拒否されました。"},
        {"cannot read", kHourly, false, true, false,
         "自動切り替えを登録できませんでした。\nアクセスが拒否されました。"},
    };
    for (const Case& c : cases) {
        FakeScheduler scheduler;
        scheduler.held = old;
        if (c.refuseWrite) scheduler.refuseWrites = "アクセスが拒否されました。";
        if (c.refuseRead) scheduler.refuseReads = "アクセスが拒否されました。";
        const ScheduleOutcome outcome = applySchedule(scheduler, c.wanted, kProgram, kFolder);
        EXPECT_EQ(outcome.kind, Kind::Failed) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
        EXPECT_EQ(scheduler.held.choice, old.choice) << c.name;
        // A refused read gives no registration to report, so outcome.now is checked only when the
        // read succeeded.
        if (!c.refuseRead) {
            EXPECT_EQ(outcome.now.choice, old.choice) << c.name;
        }
    }
    // A system that answers "done" but keeps nothing: the read-back tells.
    FakeScheduler scheduler;
    scheduler.dropsWrites = true;
    const ScheduleOutcome outcome = applySchedule(scheduler, kHourly, kProgram, kFolder);
    EXPECT_EQ(outcome.kind, Kind::Failed);
    // The write raised nothing, but the read-back still shows nothing registered, so the message
    // has the operation line alone with no system text after it.
    EXPECT_EQ(outcome.message, "自動切り替えを登録できませんでした。");
}

TEST(ScheduleTextTest, IntervalsAndStates) {
    EXPECT_EQ(scheduleIntervals().front().minutes, 1);
    EXPECT_EQ(scheduleIntervals().back().minutes, 1440);
    EXPECT_EQ(intervalCaption(10), "10 分");
    // 150 minutes is 2 hours and 30 minutes; below, 2885 is 2 days and 5 minutes, and the empty
    // hours part is left out.
    EXPECT_EQ(intervalCaption(150), "2 時間 30 分");
    EXPECT_EQ(intervalCaption(2 * 1440 + 5), "2 日 5 分");

    const ScheduleAbilities all{.available = true, .interval = true, .unlockAndWake = true};
    const ScheduleRegistration ours{
        .registered = true, .enabled = true, .choice = {.atLogon = true}, .program = kProgram};
    // Value-initialized abilities mean scheduling is not available, whatever the registration
    // says.
    EXPECT_EQ(scheduleStateText({}, ours, kProgram), "このシステムでは自動切り替えを登録できません。");
    EXPECT_EQ(scheduleStateText(all, {}, kProgram), "登録されていません。");
    EXPECT_EQ(scheduleStateText(all, ours, kProgram), "登録されています。");
    ScheduleRegistration other = ours;
    other.program = R"(D:\Old\tolmarin.exe)";
    // A registration for another program's path names that path in the state text.
    EXPECT_NE(scheduleStateText(all, other, kProgram).find(R"(D:\Old\tolmarin.exe)"), std::string::npos);
    ScheduleRegistration off = ours;
    off.enabled = false;
    // A disabled registration is shown as nothing ticked, which matches the rule that applying
    // nothing leaves it alone.
    EXPECT_EQ(shownChoice(off), ScheduleChoice{});
    EXPECT_EQ(shownChoice(ours), ours.choice);
}

} // namespace
} // namespace tolmarin
