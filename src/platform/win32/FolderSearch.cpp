#include "platform/win32/FolderSearch.h"

#include "platform/win32/SystemPath.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace tolmarin::win32 {

std::vector<std::string> searchFolder(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    FindHandle find(FindFirstFileW(systemPath(pattern).c_str(), &entry));
    if (!find) return names;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        names.push_back(narrow(entry.cFileName));
    } while (FindNextFileW(find.get(), &entry));
    return names;
}

// Touches nothing but the file system, so that it may outlive the file system object on a search made
// ahead.
FoundFiles searchEach(const std::vector<std::string>& patterns) {
    FoundFiles found(patterns.size());
    if (patterns.empty()) return found;
    std::future<void> others;
    if (patterns.size() > 1) {
        try {
            others = std::async(std::launch::async, [&] {
                for (std::size_t i = 1; i < patterns.size(); ++i)
                    found[i] = searchFolder(patterns[i]);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the others after the first, on this one.
        }
    }
    found[0] = searchFolder(patterns[0]);
    if (others.valid()) {
        others.get();
    } else {
        for (std::size_t i = 1; i < patterns.size(); ++i)
            found[i] = searchFolder(patterns[i]);
    }
    return found;
}

void SearchAhead::start(const std::vector<std::string>& patterns) {
    // The thread is let go: a search nobody takes (a folder on a share that does not answer, say) ends by
    // itself, and never holds up the program's end.
    auto promise = std::make_shared<std::promise<FoundFiles>>();
    std::future<FoundFiles> found = promise->get_future();
    try {
        std::thread([promise, patterns] {
            try {
                promise->set_value(searchEach(patterns));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        }).detach();
    } catch (const std::system_error&) {
        return; // no thread to be had: the searches are made when they are asked for
    }
    found_ = std::move(found);
    patterns_ = patterns;
}

FoundFiles SearchAhead::take(const std::vector<std::string>& patterns) {
    if (found_.valid()) {
        std::future<FoundFiles> ahead = std::move(found_);
        if (patterns == patterns_) return ahead.get();
    }
    return searchEach(patterns);
}

} // namespace tolmarin::win32
