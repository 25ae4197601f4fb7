/*
 * Checks that a ScheduleChoice and a TaskProgram written by taskDefinitionXml come back unchanged
 * through parseTaskDefinition, and that the written XML holds fixed run settings and an escaped,
 * quoted command. The parser is also fed XML in the form the system hands back, near-empty XML and
 * text that is not XML. Further tests cover durationMinutes on duration texts, and the task name
 * and command-line helpers.
 */
#include "platform/TaskDefinition.h"

#include <gtest/gtest.h>

namespace tolmarin {
namespace {

// Windows names take no quotes or angle brackets, but ampersands, apostrophes, percent signs and blanks.
const TaskProgram kProgram{.path = R"(C:\Users\Zoë\A & B's 100%\ツール 1\tolmarin.exe)",
                           .folder = R"(C:\Users\Zoë\A & B's 100%\ツール 1)",
                           .user = R"(PC\Zoë)",
                           .startBoundary = "2026-12-18T09:30:00"};

TEST(TaskDefinitionTest, WhatIsWrittenIsWhatIsReadBack) {
    // The intervals 1, 90 and 1440 take whole minutes, hours with minutes and a full day through
    // writing and reading; the last case sets all three triggers at once.
    const ScheduleChoice cases[] = {
        {.atLogon = true},
        {.everyInterval = true, .intervalMinutes = 1},
        {.everyInterval = true, .intervalMinutes = 90},
        {.everyInterval = true, .intervalMinutes = 1440},
        {.onUnlockAndWake = true},
        {.atLogon = true, .everyInterval = true, .intervalMinutes = 360, .onUnlockAndWake = true},
    };
    for (const ScheduleChoice& choice : cases) {
        const ScheduleRegistration read = parseTaskDefinition(taskDefinitionXml(choice, kProgram));
        EXPECT_TRUE(read.registered);
        EXPECT_TRUE(read.enabled);
        // The streamed fields name the failing case, since ScheduleChoice itself has no printer
        // here.
        EXPECT_EQ(read.choice, choice)
            << choice.atLogon << choice.everyInterval << choice.intervalMinutes << choice.onUnlockAndWake;
        // Blanks, ampersands, apostrophes and names outside every code page come back whole.
        EXPECT_EQ(read.program, kProgram.path);
    }
}

TEST(TaskDefinitionTest, TheTaskRunsAsTheUserOnBatteriesOnceAtATimeAndStops) {
    const std::string xml = taskDefinitionXml({.atLogon = true, .onUnlockAndWake = true}, kProgram);
    // Each fragment must appear somewhere in the text. In Command the path is quoted, and its
    // ampersand and apostrophe are escaped as entities.
    for (const char* part : {
             "<LogonType>InteractiveToken</LogonType>",
             "<RunLevel>LeastPrivilege</RunLevel>",
             "<UserId>PC\\Zoë</UserId>",
             "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
             "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
             "<MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>",
             "<StartWhenAvailable>true</StartWhenAvailable>",
             "<ExecutionTimeLimit>PT5M</ExecutionTimeLimit>",
             "<StateChange>SessionUnlock</StateChange>",
             "<Arguments>-a</Arguments>",
             R"(<Command>"C:\Users\Zoë\A &amp; B&apos;s 100%\ツール 1\tolmarin.exe"</Command>)",
         })
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    // No interval was chosen, so no TimeTrigger element may be written at all.
    EXPECT_EQ(xml.find("TimeTrigger"), std::string::npos);
}

TEST(TaskDefinitionTest, ReadsWhatTheSystemGivesBack) {
    // As Windows hands a definition back: its own namespace, other elements, a trigger switched off, a
    // task switched off, an interval in hours and minutes, a command without quotes.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.4" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo><URI>\Tolmarin - PC_Zoë</URI><!-- <LogonTrigger/> --></RegistrationInfo>
  <Triggers>
    <LogonTrigger><Enabled>false</Enabled></LogonTrigger>
    <TimeTrigger><Repetition><Interval>PT1H30M</Interval></Repetition><StartBoundary>2026</StartBoundary></TimeTrigger>
    <SessionStateChangeTrigger><StateChange>ConsoleConnect</StateChange></SessionStateChangeTrigger>
  </Triggers>
  <Settings><Enabled>false</Enabled><IdleSettings><Enabled>true</Enabled></IdleSettings></Settings>
  <Actions Context="Author"><Exec><Command>C:\Other Copy\tolmarin.exe</Command><Arguments>-a</Arguments></Exec></Actions>
</Task>)";
    const ScheduleRegistration read = parseTaskDefinition(xml);
    // The task's own Settings/Enabled decides this; the nested IdleSettings/Enabled of true must
    // not be taken instead.
    EXPECT_FALSE(read.enabled);
    // Neither the LogonTrigger inside an XML comment nor the one with Enabled false counts.
    EXPECT_FALSE(read.choice.atLogon);
    EXPECT_TRUE(read.choice.everyInterval);
    // "PT1H30M" gives 60 + 30 = 90.
    EXPECT_EQ(read.choice.intervalMinutes, 90);
    // ConsoleConnect is a state change, but not the one that sets onUnlockAndWake.
    EXPECT_FALSE(read.choice.onUnlockAndWake);
    // An unquoted command is taken whole, its inner blank included.
    EXPECT_EQ(read.program, R"(C:\Other Copy\tolmarin.exe)");

    // What Wine's scheduler keeps of a task: the settings, no triggers, an empty action.
    const ScheduleRegistration kept =
        parseTaskDefinition("<Task "
                            "xmlns=\"x\"><Triggers/><Settings><Enabled>true</Enabled></"
                            "Settings><Actions><Exec/></Actions></Task>");
    // A Task element counts as registered with no triggers and an empty Exec; nothing is chosen
    // and the program is empty.
    EXPECT_TRUE(kept.registered);
    EXPECT_FALSE(kept.choice.any());
    EXPECT_EQ(kept.program, "");
    // Characters written as references, as another tool may write them.
    EXPECT_EQ(
        parseTaskDefinition("<Task><Actions><Exec><Command>C:\\&#x30C4;&#12540;&#x1F600;&amp;.exe</Command>"
                            "</Exec></Actions></Task>")
            .program,
        "C:\\ツー\U0001F600&.exe");
    // Not XML at all: a registration of which nothing is known.
    EXPECT_FALSE(parseTaskDefinition("<<<&").choice.any());
}

TEST(TaskDefinitionTest, Durations) {
    // "P1DT6H" gives 1440 + 360 = 1800, and "P1W" gives 7 × 1440 = 10080. "PT120S" gives 2, but
    // "PT90S" gives nothing, so seconds must make whole minutes. "P1H" is rejected because hours
    // must follow "T". Bare designators, a missing number or unit, and the empty text give
    // nothing.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"PT1M", 1},   {"PT10M", 10},  {"PT1H", 60},  {"PT1H30M", 90}, {"P1D", 1440}, {"P1DT6H", 1800},
        {"PT120S", 2}, {"P1W", 10080}, {"PT90S", {}}, {"PT", {}},      {"P", {}},     {"10M", {}},
        {"PTM", {}},   {"PT5", {}},    {"P1H", {}},   {"", {}},
    };
    for (const auto& [text, minutes] : cases)
        EXPECT_EQ(durationMinutes(text), minutes) << text;
}

TEST(TaskDefinitionTest, NamesAndCommandLines) {
    // The backslash becomes "_" after the fixed prefix.
    EXPECT_EQ(scheduleTaskName(R"(PC\Zoë)"), "Tolmarin - PC_Zoë");
    // Each of / : * ? " < > | becomes "_".
    EXPECT_EQ(scheduleTaskName("a/b:c*d?e\"f<g>h|i"), "Tolmarin - a_b_c_d_e_f_g_h_i");
    EXPECT_EQ(runKeyCommand(R"(C:\a b\tolmarin.exe)"), R"("C:\a b\tolmarin.exe" -a)");
    EXPECT_EQ(commandProgram(R"("C:\a b\tolmarin.exe" -a)"), R"(C:\a b\tolmarin.exe)");
    // Without quotes, leading blanks are dropped and the blank inside the folder does not end the
    // program; only " -a" is cut.
    EXPECT_EQ(commandProgram(R"(  C:\a b\tolmarin.exe -a)"), R"(C:\a b\tolmarin.exe)");
    EXPECT_EQ(commandProgram(R"(C:\tolmarin.exe)"), R"(C:\tolmarin.exe)");
    EXPECT_EQ(commandProgram(""), "");
}

} // namespace
} // namespace tolmarin
