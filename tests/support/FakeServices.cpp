/*
 * In-memory fakes for the program's services. A registry object reads and writes one shared
 * FakeRegistryStore, files live in a map plus an insertion-order list, random draws follow a
 * script, dialogs answer from queues, and monitors each keep a picture. Every key, value name,
 * folder and file path is compared through upper, so case never matters. Registry, search, random,
 * dialog and monitor calls are recorded before the fake decides its result, so refused requests
 * show up too. A FakeRegistry must open a key before any value call except valueExists, because
 * those calls look up key_ in the store with at().
 */
#include "support/FakeServices.h"

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/PathRules.h"

#include <random>

namespace tolmarin::testing {

namespace {

// Both stored keys and looked-up keys must pass through this for the store's maps to match.
std::string upper(const std::string& text) { return utf8Text().upper(text); }

// Holds at most one open key, and an empty key_ means none is open. It counts itself in
// store_.liveObjects, so a test can check that every registry the factory made was destroyed.
class FakeRegistry : public Registry {
public:
    explicit FakeRegistry(FakeRegistryStore& store) : store_(store) { ++store_.liveObjects; }
    ~FakeRegistry() override {
        // Closes a key left open, so the log still ends with "close".
        CloseKey();
        --store_.liveObjects;
    }
    void setRoot(RegistryRoot root) override {
        CloseKey();
        // Any root other than CurrentUser maps to HKLM, and switching root first closes the open
        // key.
        root_ = root == RegistryRoot::CurrentUser ? "HKCU" : "HKLM";
    }
    bool OpenKey(const std::string& path) override {
        // Closing first means a failed open leaves no key open, not the previous one.
        CloseKey();
        const std::string rooted = root_ + "\\" + path;
        store_.log.push_back("open " + rooted);
        // A key listed in readOnlyKeys exists but cannot be opened for writing; the set must hold
        // upper-cased paths. The log shows the path as given.
        if (!store_.hasKey(rooted) || store_.readOnlyKeys.count(upper(rooted))) return false;
        key_ = upper(rooted);
        readOnly_ = false;
        return true;
    }
    bool openKeyReadOnly(const std::string& path) override {
        CloseKey();
        const std::string rooted = root_ + "\\" + path;
        store_.log.push_back("open-read " + rooted);
        // The read-only open ignores readOnlyKeys; readOnly_ then makes WriteString throw and
        // DeleteValue return false.
        if (!store_.hasKey(rooted)) return false;
        key_ = upper(rooted);
        readOnly_ = true;
        return true;
    }
    bool valueExists(const std::string& name) override {
        // With no key open this answers false instead of throwing.
        return !key_.empty() && store_.keys.at(key_).count(upper(name)) > 0;
    }
    std::string ReadString(const std::string& name) override {
        // find looks key_ up with at(), which throws std::out_of_range when the store has no key
        // of that name.
        const RegistryValue* value = find(name);
        if (!value) return {};
        if (value->type != RegistryType::Text && value->type != RegistryType::ExpandableText)
            throw registryTypeError(name);
        // Text is cut at the first NUL, so "a.bmp\0junk" reads as "a.bmp"; with no NUL, find gives
        // npos and substr keeps the whole string.
        return value->data.substr(0, value->data.find('\0'));
    }
    std::string readTextOrNumber(const std::string& name) override {
        const RegistryValue* value = find(name);
        // Number data is already decimal text and is returned as is; a missing value falls through
        // to ReadString and comes back as "".
        if (value && value->type == RegistryType::Number) return value->data;
        return ReadString(name);
    }
    std::string readPath(const std::string& name) override {
        // ReadString runs first, so a Number or Other value throws before any expansion.
        const std::string text = ReadString(name);
        const RegistryValue* value = find(name);
        return value && value->type == RegistryType::ExpandableText ? expand(text) : text;
    }
    void WriteString(const std::string& name, const std::string& value) override {
        store_.log.push_back("write " + name + "=" + value);
        // refusedWrites is matched against the name as passed, not upper-cased. The write is
        // logged even when refused, and a stored write always has type Text, replacing any earlier
        // type.
        if (readOnly_ || store_.refusedWrites.count(name)) throw registryWriteError(name);
        store_.keys.at(key_)[upper(name)] = RegistryValue{value, RegistryType::Text};
    }
    bool DeleteValue(const std::string& name) override {
        store_.log.push_back("delete " + name);
        // Logged even when read-only; returns false when read-only or when the name is absent.
        return !readOnly_ && store_.keys.at(key_).erase(upper(name)) > 0;
    }
    void CloseKey() override {
        if (key_.empty()) return;
        store_.log.push_back("close");
        key_.clear();
    }

private:
    // Each %NAME% the environment sets is replaced by its value; any other stays as written.
    std::string expand(const std::string& text) const {
        std::string result;
        for (std::size_t at = 0;;) {
            const std::size_t open = text.find('%', at);
            const std::size_t close = open == std::string::npos ? open : text.find('%', open + 1);
            // A '%' with no partner after it is copied unchanged.
            if (close == std::string::npos) return result + text.substr(at);
            const auto variable = store_.environment.find(upper(text.substr(open + 1, close - open - 1)));
            if (variable == store_.environment.end()) {
                // An unknown name is copied through its text but not past its closing '%', which
                // becomes the next opening candidate: with WINDIR set, "50%off%windir%" keeps
                // "50%off" and then expands %windir%.
                result += text.substr(at, close - at);
                at = close;
                continue;
            }
            // A known name's value replaces the whole %NAME%: "%windir%\\a.bmp" with
            // WINDIR=C:\\Windows gives "C:\\Windows\\a.bmp".
            result += text.substr(at, open - at) + variable->second;
            at = close + 1;
        }
    }

    // Returns a pointer into the store's map, which stays valid until that value is erased.
    const RegistryValue* find(const std::string& name) const {
        auto& values = store_.keys.at(key_);
        auto it = values.find(upper(name));
        return it == values.end() ? nullptr : &it->second;
    }

    // The factory's store must outlive every registry it creates.
    FakeRegistryStore& store_;
    std::string root_ = "HKCU";
    std::string key_;
    bool readOnly_ = false;
};

// "*.bmp" style patterns: a star and a literal tail, matched ignoring case.
bool matches(const std::string& name, const std::string& pattern) {
    // A pattern without a leading star must equal the whole name, and later stars count as
    // literal. "*.bmp" against "Sky.BMP" compares the tail ".BMP" with the end of "SKY.BMP" and
    // matches; a bare "*" has an empty tail and matches any name.
    if (pattern.empty() || pattern[0] != '*') return upper(name) == upper(pattern);
    const std::string tail = upper(pattern.substr(1));
    const std::string n = upper(name);
    return n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0;
}

// Whole characters: the trail byte 0x5C of "ソ" or "表" is no separator.
std::string parentOf(const std::string& path) {
    const std::string folder = ExtractFilePath(path);
    // A folder ending in ':' counts as no parent, like a path with no folder at all.
    return folder.empty() || folder.back() == ':' ? std::string() : folder;
}

// A folder path without its trailing backslashes, but a drive root keeps one.
std::string withoutTrailingBackslashes(std::string folder) {
    const CodePage& cp = utf8Text();
    for (;;) {
        const std::size_t last = cp.lastCharStart(folder);
        // The size limit keeps the backslash of "C:\\", and the lastCharStart check stops at a
        // multibyte character whose trail byte is 0x5C. "C:\\Pics\\\\" becomes "C:\\Pics", and
        // "C:\\\\" becomes "C:\\".
        if (folder.size() <= 3 || last + 1 != folder.size() || folder[last] != '\\') return folder;
        folder.pop_back();
    }
}

} // namespace

// operator[] creates the key with no values and leaves an existing key's values untouched.
void FakeRegistryStore::addKey(const std::string& rootedPath) { keys[upper(rootedPath)]; }

void FakeRegistryStore::set(const std::string& rootedPath, const std::string& name, const std::string& data,
                            RegistryType type) {
    // Creates the key if needed and overwrites a value of that name whatever its type.
    keys[upper(rootedPath)][upper(name)] = RegistryValue{data, type};
}

bool FakeRegistryStore::hasKey(const std::string& rootedPath) const {
    return keys.count(upper(rootedPath)) > 0;
}

bool FakeRegistryStore::has(const std::string& rootedPath, const std::string& name) const {
    auto key = keys.find(upper(rootedPath));
    return key != keys.end() && key->second.count(upper(name)) > 0;
}

std::string FakeRegistryStore::get(const std::string& rootedPath, const std::string& name) const {
    // Throws std::out_of_range when the key or the value is missing; returns the data only, not
    // the type.
    return keys.at(upper(rootedPath)).at(upper(name)).data;
}

// Every registry created here shares this one store, so they see each other's writes and add to
// one log.
std::unique_ptr<Registry> FakeRegistryFactory::create() { return std::make_unique<FakeRegistry>(store); }

void FakeFileSystem::addFolder(const std::string& path) {
    // Stored upper-cased and trimmed, so "c:\\pics\\" and "C:\\PICS" are one folder. Only the
    // named folder is added, not its ancestors.
    folders.insert(upper(withoutTrailingBackslashes(path)));
}

void FakeFileSystem::addFile(const std::string& path, const std::string& content) {
    // A path already present, ignoring case, keeps its first place in fileOrder.
    if (!find(path)) fileOrder.push_back(path);
    files[path] = content;
    // Only the immediate parent becomes a folder, so directoryExists is true for it, while higher
    // folders stay unknown unless added.
    addFolder(parentOf(path));
}

std::string* FakeFileSystem::find(const std::string& path) {
    // Linear scan comparing upper-cased paths. It returns the stored content itself, so a caller
    // can change a file in place.
    for (auto& [name, content] : files)
        if (upper(name) == upper(path)) return &content;
    return nullptr;
}

bool FakeFileSystem::fileExists(const std::string& path) { return find(path) != nullptr; }

bool FakeFileSystem::directoryExists(const std::string& path) {
    if (path.empty()) return false;
    return folders.count(upper(withoutTrailingBackslashes(path))) > 0;
}

std::vector<std::string> FakeFileSystem::findFiles(const std::string& pattern) {
    searches.push_back(pattern);
    // The pattern is split the same way as the files: the folder part comes from parentOf and the
    // mask is the rest. Only files whose own parent equals it are listed, so subfolders are not
    // searched, and names come back without their folder, in fileOrder.
    const std::string folder = upper(parentOf(pattern));
    const std::string mask = pattern.substr(parentOf(pattern).size());
    std::vector<std::string> names;
    for (const std::string& path : fileOrder) {
        if (upper(parentOf(path)) != folder) continue;
        const std::string name = path.substr(parentOf(path).size());
        if (matches(name, mask)) names.push_back(name);
    }
    return names;
}

void FakeFileSystem::copyFile(const std::string& source, const std::string& target) {
    const std::string* content = find(source);
    // Refused when the source is missing, when the upper-cased target is in refusedTargets, or
    // when the target's folder is unknown. The text ends with kCopyRefusedReason.
    if (!content || refusedTargets.count(upper(target)) || !directoryExists(parentOf(target)))
        throw Error("ファイル " + target + " にコピーできません: " + kCopyRefusedReason);
    const std::string copy = *content;
    addFile(target, copy);
    // Only successful copies are recorded.
    copies.emplace_back(source, target);
}

std::optional<std::string> FakeFileSystem::readFile(const std::string& path) {
    // unreadable is checked first, so a listed path throws even if no such file exists; an
    // unlisted missing file gives nullopt.
    if (unreadable.count(upper(path))) throw Error(formatMessage("ファイル %s は開けません", path));
    if (const std::string* content = find(path)) return *content;
    return std::nullopt;
}

void FakeFileSystem::replaceFile(const std::string& path, const std::string& content) {
    // Creates or overwrites the file, and shares refusedTargets with copyFile.
    if (refusedTargets.count(upper(path))) throw Error(formatMessage("ファイル %s を作成できません", path));
    addFile(path, content);
}

int FakeRandom::below(int n) {
    // n is recorded for every draw, scripted or not. Scripted values are returned without a range
    // check, and an unscripted draw needs n of at least 1. generator is seeded with 1 and
    // seedFromClock does not reseed it, so unscripted runs repeat.
    ranges.push_back(n);
    if (!script.empty()) {
        const int value = script.front();
        script.pop_front();
        return value;
    }
    return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

void FakeDialogs::show(Shown s) {
    shown.push_back(s);
    // The callback runs after the dialog is recorded and before any answer is taken, so it may
    // still queue answers for this dialog.
    if (whileShown) whileShown(shown.back());
}

void FakeDialogs::warning(const std::string& text) { show({"warning", text, {}}); }
void FakeDialogs::information(const std::string& text) { show({"information", text, {}}); }

bool FakeDialogs::confirm(const std::string& text) {
    show({"confirm", text, {}});
    // An empty queue answers No.
    if (confirmAnswers.empty()) return false;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

bool FakeDialogs::answerFile(std::string& chosen) {
    if (fileAnswers.empty()) return false;
    chosen = fileAnswers.front();
    fileAnswers.pop_front();
    // An empty queue cancels. A queued "" also cancels, but it still overwrites chosen.
    return !chosen.empty();
}

bool FakeDialogs::openPicture(const std::string& startFolder, std::string& chosen) {
    show({"open-picture", {}, startFolder});
    return answerFile(chosen);
}

bool FakeDialogs::openGif(const std::string& startFolder, std::string& chosen) {
    show({"open-gif", {}, startFolder});
    return answerFile(chosen);
}

bool FakeDialogs::saveGif(const std::string& presetName, std::string& chosen) {
    show({"save", presetName, {}});
    return answerFile(chosen);
}

std::string FakeDialogs::BrowseForFolder(const std::string& title, const std::string& startFolder) {
    show({"browse", title, startFolder});
    // An empty queue, or a queued "", returns "", meaning cancelled.
    if (folderAnswers.empty()) return {};
    const std::string answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

std::vector<std::string> FakeDialogs::texts(const std::string& kind) const {
    std::vector<std::string> result;
    for (const Shown& s : shown)
        if (s.kind == kind) result.push_back(s.text);
    return result;
}

std::optional<std::string> FakeFileSystem::ansiSpellablePath(const std::string& path) {
    // The whole path is tried first. Otherwise each part between backslashes is checked, and an
    // unspellable part is replaced by the shortNames entry for the long path up to that part.
    // shortNames {"C:\\X": "X1~1"} turns "C:\\X\\a.bmp" into "C:\\X1~1\\a.bmp", and an unspellable
    // part without an entry gives nullopt.
    if (ansiCodePage().fromUtf8(path)) return path;
    std::string result;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('\\', start);
        // For the last part end is npos, and substr takes the rest of the path.
        const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (ansiCodePage().fromUtf8(part)) {
            result += part;
        } else {
            const auto shortName = shortNames.find(path.substr(0, end));
            if (shortName == shortNames.end()) return std::nullopt;
            result += shortName->second;
        }
        if (end == std::string::npos) return result;
        result += '\\';
        start = end + 1;
    }
}

std::string FakeFileSystem::longNamePath(const std::string& path) {
    // Each short part is put back, the parts nearest the root first.
    for (const auto& [longPath, shortName] : shortNames) {
        // The short form is built on the long parent, so an inner short part matches only after
        // its outer parts are restored. With {"C:\\X": "X1~1", "C:\\X\\Y": "Y1~1"},
        // "C:\\X1~1\\Y1~1\\a" becomes "C:\\X\\Y1~1\\a" and then "C:\\X\\Y\\a". Matching is
        // case-sensitive.
        const std::string parent = longPath.substr(0, longPath.rfind('\\') + 1);
        const std::string shortPath = parent + shortName;
        // Requiring the backslash keeps "C:\\X1~10" from matching the short form "C:\\X1~1".
        if (path == shortPath || path.starts_with(shortPath + "\\"))
            return longNamePath(longPath + path.substr(shortPath.size()));
    }
    return path;
}

void FakeMonitorWallpaper::attach(const std::vector<std::pair<int, int>>& sizes,
                                  const std::vector<std::string>& pictures) {
    // Replaces all screens, so earlier refuses flags are dropped. Screens without a listed picture
    // show "", which is not the same as nullopt.
    screens.clear();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        screens.push_back({Monitor{"m" + std::to_string(i + 1), sizes[i].first, sizes[i].second, i == 0},
                           i < pictures.size() ? pictures[i] : std::string()});
}

std::vector<Monitor> FakeMonitorWallpaper::monitors() {
    std::vector<Monitor> attached;
    for (const Screen& screen : screens)
        attached.push_back(screen.monitor);
    return attached;
}

std::optional<std::string> FakeMonitorWallpaper::wallpaper(const std::string& monitorId) {
    for (const Screen& screen : screens)
        if (screen.monitor.id == monitorId) return screen.picture;
    // An unknown id gives nullopt; a known screen may also report nullopt as its picture.
    return std::nullopt;
}

bool FakeMonitorWallpaper::setWallpaper(const std::string& monitorId, const std::string& path) {
    // An empty id targets every screen and is logged as "all".
    calls.push_back("set " + (monitorId.empty() ? std::string("all") : monitorId) + "=" + path);
    bool set = false;
    for (Screen& screen : screens) {
        if (!monitorId.empty() && screen.monitor.id != monitorId) continue;
        // A refusing screen ends the call with false, and screens before it keep their new
        // picture. An id matching no screen also returns false.
        if (screen.refuses) return false;
        screen.picture = path;
        set = true;
    }
    return set;
}

bool FakeMonitorWallpaper::setPosition(int style) {
    calls.push_back("position " + std::to_string(style));
    // Always logged; the result depends only on positionRefused.
    return !positionRefused;
}

} // namespace tolmarin::testing
