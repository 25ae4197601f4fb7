/*
 * Writes the task definition of the system's scheduler and the Run key's command line, and reads
 * both back. taskDefinitionXml builds the XML by concatenation, passing each text taken from
 * TaskProgram through escapeXml. parseTaskDefinition goes the other way: parseXml turns the text
 * into an Element tree, with entities decoded by unescapeXml, and the triggers, the Enabled
 * setting and the Exec command are picked out of that tree. Intervals travel as ISO 8601
 * durations, written from minutes by durationText and read back by durationMinutes. commandProgram
 * recovers the program path from either an Exec command or a line built by runKeyCommand.
 */
#include "platform/TaskDefinition.h"

#include "platform/Unicode.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tolmarin {

namespace {

// Replaces the five characters that have meaning in XML with their predefined entities, so a user
// name or path cannot end an element early; "A&B" becomes "A&amp;B". Other bytes, including UTF-8
// sequences, pass unchanged.
std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// Decodes the five named entities and numeric character references. An unknown entity is copied as
// written, and an "&" with no ";" after it copies the rest of the text verbatim.
std::string unescapeXml(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        // The entity runs to the next ';' wherever it is, so "&a b;" is taken as one unknown
        // entity and copied whole.
        const std::size_t end = text.find(';', i);
        if (end == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (!name.empty() && name[0] == '#') {
            // Decimal "&#65;" and hexadecimal "&#x41;" both give 65, which is 'A'; a non-digit, or
            // a value past the Unicode range, makes the whole reference U+FFFD.
            unsigned long code = 0;
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            for (char c : name.substr(hex ? 2 : 1)) {
                const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                  : hex && std::isxdigit(static_cast<unsigned char>(c))
                                      ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                      : -1;
                // The range is checked before each multiply, so at most one digit is folded in
                // past 0x10FFFF and the unsigned long cannot overflow.
                if (digit < 0 || code > 0x10FFFF) {
                    code = 0xFFFD;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
            }
            // Catches a value pushed past the range by the last digit, which the loop's check did
            // not see.
            if (code > 0x10FFFF) code = 0xFFFD;
            appendUtf8(static_cast<char32_t>(code), out);
        } else {
            out += text.substr(i, end - i + 1);
        }
        // Moves to the ';'; the loop's increment then steps past it.
        i = end;
    }
    return out;
}

// A small element tree of the XML the scheduler gives back: names without their namespace prefix,
// attributes dropped, text kept. Enough for a task definition; comments, declarations and CDATA are
// passed over.
struct Element {
    // Local name, with the prefix removed by localName; the root's name stays empty.
    std::string name;
    // Character data directly inside the element, decoded, gathered from every run between its
    // children, and trimmed when the element closes.
    std::string text;
    std::vector<Element> children;

    // Only the first child of that name is found; later ones of the same name are not seen.
    const Element* child(std::string_view wanted) const {
        for (const Element& e : children)
            if (e.name == wanted) return &e;
        return nullptr;
    }
    // Empty both for a missing child and for one without text.
    std::string childText(std::string_view wanted) const {
        const Element* e = child(wanted);
        return e ? e->text : std::string();
    }
};

// Whitespace is judged byte by byte by isspace; a text that is all blanks becomes empty.
std::string trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Takes the name up to the first blank, '/' or '>', which drops attributes and a self-closing
// slash, then cuts through the first ':'; "t:Task xmlns:t=..." gives "Task".
std::string localName(std::string_view tag) {
    std::size_t end = 0;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '/' &&
           tag[end] != '>')
        ++end;
    std::string_view name = tag.substr(0, end);
    const std::size_t colon = name.find(':');
    if (colon != std::string_view::npos) name = name.substr(colon + 1);
    return std::string(name);
}

// Keeps the chain of open elements in `open`, with the unnamed root at the bottom. There is no
// check of well-formedness: an unclosed element stays open to the end, and a '<' without a '>'
// ends parsing.
Element parseXml(std::string_view xml) {
    Element root;
    std::vector<Element*> open{&root};
    std::size_t i = 0;
    while (i < xml.size()) {
        const std::size_t lt = xml.find('<', i);
        const std::string_view text =
            xml.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i);
        // Appended, not assigned, so the text around child elements accumulates in the parent.
        open.back()->text += unescapeXml(text);
        if (lt == std::string_view::npos) break;
        // A comment is skipped up to "-->" because the '>' search below would stop inside it; an
        // unterminated comment swallows the rest.
        if (xml.compare(lt, 4, "<!--") == 0) {
            const std::size_t end = xml.find("-->", lt);
            i = end == std::string_view::npos ? xml.size() : end + 3;
            continue;
        }
        const std::size_t gt = xml.find('>', lt);
        if (gt == std::string_view::npos) break;
        const std::string_view tag = xml.substr(lt + 1, gt - lt - 1);
        i = gt + 1;
        // Processing instructions, "<!" declarations and an empty "<>" are passed over as single
        // tags.
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        if (tag[0] == '/') {
            const std::string name = localName(tag.substr(1));
            // Close up to the matching element; a stray end tag is passed over.
            for (std::size_t depth = open.size(); depth > 1; --depth) {
                // Searching from the innermost element outwards lets one end tag also close
                // elements left unclosed inside it: "<a><b></a>" closes b and a together.
                if (open[depth - 1]->name == name) {
                    // Each element closed here has its text trimmed, which removes the indentation
                    // around its children.
                    for (std::size_t k = depth - 1; k < open.size(); ++k)
                        open[k]->text = trimmed(open[k]->text);
                    // Depth 1 is never cut, so the root stays open and collects the top-level
                    // elements.
                    open.resize(depth - 1);
                    break;
                }
            }
            continue;
        }
        Element element;
        element.name = localName(tag);
        open.back()->children.push_back(std::move(element));
        // A self-closing tag such as "<Enabled/>" is never entered and keeps empty text. The
        // pointer taken here stays valid, because the parent gains no further child until this one
        // is popped.
        if (tag.back() != '/') open.push_back(&open.back()->children.back());
    }
    return root;
}

// Only "true" or "1" count as true; "True" or "yes" read as false, and an absent or blank element
// gives the default.
bool isTrue(const std::string& text, bool byDefault) {
    if (text.empty()) return byDefault;
    return text == "true" || text == "1";
}

// A trigger counts when it is not switched off (Enabled defaults to true).
bool triggerOn(const Element& trigger) { return isTrue(trigger.childText("Enabled"), true); }

// Uses days when they divide the minutes, otherwise hours, otherwise minutes: 2880 gives "P2D",
// 120 gives "PT2H", 90 gives "PT90M", and 0 gives "P0D".
std::string durationText(int minutes) {
    std::string text = "P";
    if (minutes % 1440 == 0) {
        text += std::to_string(minutes / 1440);
        text += 'D';
    } else {
        text += 'T';
        text += std::to_string(minutes % 60 == 0 ? minutes / 60 : minutes);
        text += minutes % 60 == 0 ? 'H' : 'M';
    }
    return text;
}

} // namespace

std::string scheduleTaskName(const std::string& user) {
    std::string name = "Tolmarin - " + user;
    for (char& c : name) {
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    return name;
}

// Fixed text apart from the triggers ticked in choice and the escaped fields of program. With no
// trigger ticked, the Triggers element is written empty.
std::string taskDefinitionXml(const ScheduleChoice& choice, const TaskProgram& program) {
    const std::string user = escapeXml(program.user);
    std::string xml;
    xml += "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
    xml += "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n";
    xml += "  <RegistrationInfo>\n";
    xml += "    <Author>" + user + "</Author>\n";
    xml += "    <Description>Tolmarin の背景画像を自動で切り替えます (tolmarin.exe -a)。</Description>\n";
    xml += "  </RegistrationInfo>\n";
    xml += "  <Triggers>\n";
    // The same escaped user appears in Author, in each trigger's UserId and in the principal, so
    // the triggers concern this account and the task runs as it.
    if (choice.atLogon) {
        xml += "    <LogonTrigger>\n      <Enabled>true</Enabled>\n      <UserId>" + user +
               "</UserId>\n    </LogonTrigger>\n";
    }
    if (choice.everyInterval) {
        // A time trigger that repeats without end from its start.
        xml += "    <TimeTrigger>\n      <Enabled>true</Enabled>\n      <StartBoundary>" +
               escapeXml(program.startBoundary) + "</StartBoundary>\n      <Repetition>\n        <Interval>" +
               durationText(choice.intervalMinutes) +
               "</Interval>\n        <StopAtDurationEnd>false</StopAtDurationEnd>\n      </Repetition>\n"
               "    </TimeTrigger>\n";
    }
    // Only SessionUnlock becomes a trigger; the wake part of the choice is carried by the
    // StartWhenAvailable setting further down.
    if (choice.onUnlockAndWake) {
        xml +=
            "    <SessionStateChangeTrigger>\n      <Enabled>true</Enabled>\n      <StateChange>SessionUnlock"
            "</StateChange>\n      <UserId>" +
            user + "</UserId>\n    </SessionStateChangeTrigger>\n";
    }
    xml += "  </Triggers>\n";
    xml += "  <Principals>\n    <Principal id=\"Author\">\n      <UserId>" + user +
           "</UserId>\n      <LogonType>InteractiveToken</LogonType>\n      "
           "<RunLevel>LeastPrivilege</RunLevel>\n"
           "    </Principal>\n  </Principals>\n";
    xml += "  <Settings>\n";
    // A start that falls due while a run is still going is dropped.
    xml += "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n";
    xml += "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n";
    xml += "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n";
    xml += "    <AllowHardTerminate>true</AllowHardTerminate>\n";
    // A start missed while the computer slept (or was off) happens as soon as it can: at wake.
    xml += "    <StartWhenAvailable>" + std::string(choice.onUnlockAndWake ? "true" : "false") +
           "</StartWhenAvailable>\n";
    xml += "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n";
    xml += "    <IdleSettings>\n      <StopOnIdleEnd>false</StopOnIdleEnd>\n      "
           "<RestartOnIdle>false</RestartOnIdle>\n"
           "    </IdleSettings>\n";
    xml += "    <AllowStartOnDemand>true</AllowStartOnDemand>\n";
    xml += "    <Enabled>true</Enabled>\n";
    xml += "    <Hidden>false</Hidden>\n";
    xml += "    <RunOnlyIfIdle>false</RunOnlyIfIdle>\n";
    xml += "    <WakeToRun>false</WakeToRun>\n";
    // With kScheduleTimeLimitMinutes at 5, this writes "PT5M".
    xml += "    <ExecutionTimeLimit>" + durationText(kScheduleTimeLimitMinutes) + "</ExecutionTimeLimit>\n";
    xml += "  </Settings>\n";
    // The path is quoted so that blanks in it keep it one word; commandProgram removes these
    // quotes when reading it back.
    xml += "  <Actions Context=\"Author\">\n    <Exec>\n      <Command>\"" + escapeXml(program.path) +
           "\"</Command>\n      <Arguments>-a</Arguments>\n      <WorkingDirectory>" +
           escapeXml(program.folder) + "</WorkingDirectory>\n    </Exec>\n  </Actions>\n";
    xml += "</Task>\n";
    return xml;
}

// Sums the number-and-unit pairs into seconds, then minutes: "PT1H30M" is 3600 + 1800 = 5400
// seconds, which is 90 minutes. Years, months and fractions are refused, as is a text with no
// pair, one ending in a bare number, or one that is not a whole number of minutes, such as
// "PT90S".
std::optional<int> durationMinutes(const std::string& text) {
    if (text.size() < 2 || text[0] != 'P') return std::nullopt;
    long long seconds = 0;
    bool inTime = false, any = false;
    // -1 means no digit has been read since the last unit letter.
    long long number = -1;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            number = (number < 0 ? 0 : number) * 10 + (c - '0');
            // Capping each number at 100000000 keeps number * unit, at most about 6e13 for weeks,
            // well within long long.
            if (number > 100000000) return std::nullopt;
            continue;
        }
        // 'T' is accepted once and only between pairs; after it, M means minutes rather than
        // months, and H and S become valid.
        if (c == 'T' && number < 0 && !inTime) {
            inTime = true;
            continue;
        }
        // A unit letter without a number, as in "PTM", is refused.
        if (number < 0) return std::nullopt;
        long long unit = 0;
        if (!inTime && c == 'D')
            unit = 86400;
        else if (!inTime && c == 'W')
            unit = 7 * 86400;
        else if (inTime && c == 'H')
            unit = 3600;
        else if (inTime && c == 'M')
            unit = 60;
        else if (inTime && c == 'S')
            unit = 1;
        else
            return std::nullopt;
        seconds += number * unit;
        number = -1;
        any = true;
    }
    // The cap on minutes keeps the result within int. "P0D" gives 0, which parseTaskDefinition
    // treats as no interval.
    if (!any || number >= 0 || seconds % 60 != 0 || seconds / 60 > 1000000) return std::nullopt;
    return static_cast<int>(seconds / 60);
}

// registered is set to true because a definition was read at all. A text without a Task element
// leaves the choice empty and enabled true.
ScheduleRegistration parseTaskDefinition(const std::string& xml) {
    ScheduleRegistration result;
    result.registered = true;
    const Element document = parseXml(xml);
    const Element* task = document.child("Task");
    if (!task) return result;
    if (const Element* settings = task->child("Settings"))
        result.enabled = isTrue(settings->childText("Enabled"), true);
    if (const Element* triggers = task->child("Triggers")) {
        // Triggers are merged: several of one kind tick the same flag, and the last one with a
        // usable interval sets intervalMinutes.
        for (const Element& trigger : triggers->children) {
            if (!triggerOn(trigger)) continue;
            if (trigger.name == "LogonTrigger") {
                result.choice.atLogon = true;
            } else if (trigger.name == "TimeTrigger" || trigger.name == "CalendarTrigger") {
                // A daily calendar trigger is an interval of a day; a time trigger counts by its repetition.
                std::optional<int> minutes;
                if (const Element* repetition = trigger.child("Repetition"))
                    minutes = durationMinutes(repetition->childText("Interval"));
                // DaysInterval is read as 1 when it is blank, below 1 or not a number, so "3"
                // gives 4320 minutes. A calendar trigger without ScheduleByDay gives no interval.
                if (!minutes && trigger.name == "CalendarTrigger") {
                    if (const Element* daily = trigger.child("ScheduleByDay")) {
                        const std::string days = daily->childText("DaysInterval");
                        minutes = 1440 * (days.empty() ? 1 : std::max(1, std::atoi(days.c_str())));
                    }
                }
                if (minutes && *minutes > 0) {
                    result.choice.everyInterval = true;
                    result.choice.intervalMinutes = *minutes;
                }
            } else if (trigger.name == "SessionStateChangeTrigger") {
                // Session changes other than an unlock are ignored.
                if (trigger.childText("StateChange") == "SessionUnlock") result.choice.onUnlockAndWake = true;
            }
        }
    }
    // Only the first Exec action is read, and its Arguments are not looked at.
    if (const Element* actions = task->child("Actions")) {
        if (const Element* exec = actions->child("Exec"))
            result.program = commandProgram(exec->childText("Command"));
    }
    return result;
}

// "C:\My Apps\t.exe" becomes "\"C:\My Apps\t.exe\" -a".
std::string runKeyCommand(const std::string& path) { return "\"" + path + "\" -a"; }

// A quoted start gives the text inside the quotes; an opening quote with no closing one gives
// everything after it.
std::string commandProgram(const std::string& commandLine) {
    const std::string line = trimmed(commandLine);
    if (line.empty()) return {};
    if (line[0] == '"') {
        const std::size_t end = line.find('"', 1);
        return line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    // Unquoted: the whole text up to " -" when it names arguments, as the Run key and the scheduler take
    // a path with blanks only quoted, but a hand-written one may not be.
    const std::size_t arguments = line.find(" -");
    // Without " -", the whole trimmed line is returned, so "C:\t.exe /x" keeps its "/x".
    return trimmed(line.substr(0, arguments));
}

} // namespace tolmarin
