/*
 * Splits a command line into arguments by scanning its bytes: any run of bytes up to space
 * separates, and double quotes group text, spaces included, and are dropped. commandLineArguments
 * also removes the program's name, and ParamStr indexes the rest from 1.
 */
#include "toolkit/CommandLine.h"

#include "platform/CodePage.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace tolmarin::toolkit {

namespace {

// Any byte up to space separates; the bytes of UTF-8 multibyte characters are all above 127.
bool separates(char c) { return static_cast<unsigned char>(c) <= ' '; }

} // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    const CodePage& cp = utf8Text();
    std::vector<std::string> arguments;
    std::size_t pos = 0;
    for (;;) {
        // Separators, and empty quote pairs standing before an argument, are skipped.
        for (;;) {
            while (pos < line.size() && separates(line[pos]))
                ++pos;
            // For example, in `"" foo` the pair and the blank are skipped, giving foo; a lone `""`
            // at the end gives no argument.
            if (line.substr(pos, 2) == "\"\"")
                pos += 2;
            else
                break;
        }
        if (pos >= line.size()) break;
        std::string argument;
        while (pos < line.size() && !separates(line[pos])) {
            if (line[pos] == '"') {
                ++pos;
                while (pos < line.size() && line[pos] != '"') {
                    const std::size_t next = cp.next(line, pos);
                    argument.append(line.substr(pos, next - pos));
                    pos = next;
                }
                // An unclosed quote runs to the end of the line.
                if (pos < line.size()) ++pos; // the closing quote
            } else {
                const std::size_t next = cp.next(line, pos);
                argument.append(line.substr(pos, next - pos));
                pos = next;
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::vector<std::string> commandLineArguments() {
    std::vector<std::string> all = splitCommandLine(narrow(GetCommandLineW()));
    // Drops the program's own name.
    if (!all.empty()) all.erase(all.begin());
    return all;
}

std::string ParamStr(const std::vector<std::string>& arguments, std::size_t n) {
    return n >= 1 && n <= arguments.size() ? arguments[n - 1] : std::string();
}

} // namespace tolmarin::toolkit
