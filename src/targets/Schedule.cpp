/*
 * Describes and changes the system's registration of the automatic run. The page gets the offered
 * intervals and their captions, and shownChoice and scheduleStateText describe a registration that
 * TaskScheduler::read supplies. applySchedule compares the wanted triggers with a fresh reading
 * and writes or removes only when they differ. It then reads the registration back, and what that
 * reading holds decides success.
 */
#include "targets/Schedule.h"

#include "platform/CodePage.h"
#include "platform/Error.h"

#include <array>

namespace tolmarin {

namespace {

constexpr std::array<ScheduleInterval, 6> kIntervals{{
    {1, "1 分"},
    {10, "10 分"},
    {30, "30 分"},
    {60, "1 時間"},
    {360, "6 時間"},
    {1440, "1 日"},
}};

// Program paths are compared by utf8Text().sameText, not byte for byte.
bool samePath(const std::string& a, const std::string& b) { return utf8Text().sameText(a, b); }

// A registration starts runs only when it exists and is enabled, so a disabled one counts as none
// for display and for removal.
bool starts(const ScheduleRegistration& registration) {
    return registration.registered && registration.enabled;
}

} // namespace

std::span<const ScheduleInterval> scheduleIntervals() { return kIntervals; }

std::string intervalCaption(int minutes) {
    for (const ScheduleInterval& interval : kIntervals)
        if (interval.minutes == minutes) return interval.caption;
    // Other intervals are split into days, hours and minutes, and zero parts are skipped: 150
    // gives "2 時間 30 分", and 0 gives an empty caption.
    std::string caption;
    const auto part = [&caption](int count, const char* unit) {
        if (count == 0) return;
        if (!caption.empty()) caption += ' ';
        caption += std::to_string(count) + " " + unit;
    };
    part(minutes / 1440, "日");
    part(minutes % 1440 / 60, "時間");
    part(minutes % 60, "分");
    return caption;
}

ScheduleChoice shownChoice(const ScheduleRegistration& registration) {
    return starts(registration) ? registration.choice : ScheduleChoice{};
}

std::string scheduleStateText(const ScheduleAbilities& abilities, const ScheduleRegistration& registration,
                              const std::string& program) {
    if (!abilities.available) return "このシステムでは自動切り替えを登録できません。";
    if (!registration.registered) return "登録されていません。";
    if (!registration.enabled) return "登録されていますが、タスク スケジューラで無効にされています。";
    // An empty registered program is not compared, so it never brings the replacement notice.
    if (!registration.program.empty() && !samePath(registration.program, program))
        return "別の場所のプログラムが登録されています (" + registration.program +
               ")。適用するとこのプログラムに置き換えます。";
    if (!registration.choice.any()) return "登録されていますが、切り替えのきっかけがありません。";
    return "登録されています。";
}

ScheduleOutcome applySchedule(TaskScheduler& scheduler, const ScheduleChoice& wanted,
                              const std::string& program, const std::string& folder) {
    ScheduleOutcome outcome;
    const bool removing = !wanted.any();
    try {
        const ScheduleRegistration current = scheduler.read();
        if (removing) {
            if (!starts(current)) {
                outcome.now = current;
                return outcome;
            }
            scheduler.remove();
        } else {
            // A current registration with no program counts as a match, so an unchanged choice is
            // left alone.
            if (starts(current) && current.choice == wanted &&
                (current.program.empty() || samePath(current.program, program))) {
                outcome.now = current;
                return outcome;
            }
            scheduler.write(wanted, program, folder);
        }
        outcome.now = scheduler.read();
    } catch (const Error& error) {
        outcome.kind = ScheduleOutcome::Kind::Failed;
        outcome.message = (removing ? std::string("自動切り替えの登録を解除できませんでした。")
                                    : std::string("自動切り替えを登録できませんでした。")) +
                          "\n" + error.what();
        // The read-back after a failure is best effort: if it throws too, now keeps its default
        // value.
        try {
            outcome.now = scheduler.read();
        } catch (const Error&) {
        }
        return outcome;
    }
    // What the system holds now decides: a registration that did not appear (or did not go) failed,
    // whatever the calls answered.
    if (removing ? outcome.now.registered && outcome.now.enabled : !outcome.now.registered) {
        outcome.kind = ScheduleOutcome::Kind::Failed;
        outcome.message =
            removing ? "自動切り替えの登録を解除できませんでした。" : "自動切り替えを登録できませんでした。";
        return outcome;
    }
    outcome.kind = ScheduleOutcome::Kind::Done;
    return outcome;
}

} // namespace tolmarin
