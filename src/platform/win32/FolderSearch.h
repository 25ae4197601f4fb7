#pragma once
// The folder searches of the picture lists: one folder, several at once, and searches made ahead.
#include <future>
#include <string>
#include <vector>

namespace tolmarin::win32 {

using FoundFiles = std::vector<std::vector<std::string>>;

// Long names of the files matching the pattern, in the system's order; folders never.
std::vector<std::string> searchFolder(const std::string& pattern);

// The first pattern on the caller's thread, the others meanwhile on one of their own: a search waits
// mostly on the system, which reads every entry's details, so on a machine with a second core two long
// folders take about the time of one (Wine makes one search at a time).
FoundFiles searchEach(const std::vector<std::string>& patterns);

// Searches started before they are asked for, taken once by the same patterns.
class SearchAhead {
public:
    // On a thread it lets go, so that a search nobody takes never holds up the program's end. Without a
    // thread to be had, nothing is started.
    void start(const std::vector<std::string>& patterns);
    // What the searches started last found, when they were of these patterns; else a search now. Either
    // way the searches started are used once.
    FoundFiles take(const std::vector<std::string>& patterns);

private:
    std::vector<std::string> patterns_;
    std::future<FoundFiles> found_;
};

} // namespace tolmarin::win32
