#pragma once
// In-memory stand-ins for the operating system, for tests of the program's logic. Each can be told to
// refuse, and each records what was asked of it.
#include "platform/FileSystem.h"
#include "platform/MonitorWallpaper.h"
#include "platform/Registry.h"
#include "platform/System.h"
#include "view/Controls.h"
#include "view/MainView.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tolmarin::testing {

// Registry keys are "HKCU\\Control Panel\\desktop" style paths; names compare ignoring case.
enum class RegistryType {
    Text,           // REG_SZ
    ExpandableText, // REG_EXPAND_SZ: %NAME% expanded from the store's environment by readPath
    Number,         // REG_DWORD, its data the number in decimal
    Other,          // REG_BINARY, say
};

struct RegistryValue {
    std::string data;
    RegistryType type = RegistryType::Text;
};

class FakeRegistryStore {
public:
    void addKey(const std::string& rootedPath);
    void set(const std::string& rootedPath, const std::string& name, const std::string& data,
             RegistryType type = RegistryType::Text);
    bool hasKey(const std::string& rootedPath) const;
    bool has(const std::string& rootedPath, const std::string& name) const;
    std::string get(const std::string& rootedPath, const std::string& name) const;

    std::set<std::string> refusedWrites; // value names whose write fails
    std::set<std::string> readOnlyKeys;  // upper-cased rooted paths a standard user may only read
    // "open HKCU\\...", "open-read HKLM\\...", "write Name=Value", "delete Name", "close"
    std::vector<std::string> log;
    int liveObjects = 0; // registry objects not yet released
    // The environment that REG_EXPAND_SZ values are expanded from: upper-cased name -> value.
    std::map<std::string, std::string> environment;

    std::map<std::string, std::map<std::string, RegistryValue>> keys; // upper-cased path -> upper-cased name
};

class FakeRegistryFactory : public RegistryFactory {
public:
    FakeRegistryStore store;
    std::unique_ptr<Registry> create() override;
};

// The reason a refused copy gives, as the system's words would follow the program's own.
inline constexpr const char* kCopyRefusedReason = "アクセスが拒否されました。 (5)";

class FakeFileSystem : public FileSystem {
public:
    // Folders and files by full path (compared ignoring case); findFiles lists a folder's files in the
    // order they were added.
    void addFolder(const std::string& path);
    void addFile(const std::string& path, const std::string& content = "data");
    std::map<std::string, std::string> files;       // path as added -> content
    std::vector<std::string> fileOrder;             // paths in the order added
    std::set<std::string> folders;                  // upper-cased
    std::set<std::string> subfoldersNamedLikeFiles; // extra folder entries findFiles must skip (full paths)
    std::set<std::string> unreadable;               // upper-cased paths whose read throws
    std::set<std::string> refusedTargets;           // upper-cased target paths that copy/replace refuse
    std::vector<std::string> searches;              // patterns asked for
    std::vector<std::pair<std::string, std::string>> copies; // (source, target) of successful copies
    // Short names of path parts the code page cannot spell: a part's full path -> its short name.
    std::map<std::string, std::string> shortNames;

    bool fileExists(const std::string& path) override;
    bool directoryExists(const std::string& path) override;
    std::vector<std::string> findFiles(const std::string& pattern) override;
    void copyFile(const std::string& source, const std::string& target) override;
    std::optional<std::string> readFile(const std::string& path) override;
    void replaceFile(const std::string& path, const std::string& content) override;
    std::optional<std::string> ansiSpellablePath(const std::string& path) override;
    std::string longNamePath(const std::string& path) override;

    std::string* find(const std::string& path);
};

class FakeWallpaper : public Wallpaper {
public:
    bool result = true;
    struct Call {
        std::string path; // "(in use)" for the wallpaper in use set again
        unsigned flags;
    };
    std::vector<Call> calls;
    bool setDeskWallpaper(const std::string& path, unsigned flags) override {
        calls.push_back({path, flags});
        return result;
    }
    bool reapplyDeskWallpaper(unsigned flags) override {
        calls.push_back({"(in use)", flags});
        return result;
    }
    DesktopAbilities desktop; // Windows XP's unless a test says otherwise
    DesktopAbilities abilities() const override { return desktop; }
};

// Monitors, each with its picture; none unless a test attaches some.
class FakeMonitorWallpaper : public MonitorWallpaper {
public:
    struct Screen {
        Monitor monitor;
        std::optional<std::string> picture = std::string(); // nothing: the system cannot tell
        bool refuses = false;                               // its SetWallpaper fails
    };
    std::vector<Screen> screens;
    bool positionRefused = false;
    // "set <id or all>=<path>", "position <style>" in the order asked
    std::vector<std::string> calls;

    // Attaches monitors "m1", "m2", ... of these sizes, the first the main one, showing these pictures.
    void attach(const std::vector<std::pair<int, int>>& sizes, const std::vector<std::string>& pictures = {});
    std::vector<Monitor> monitors() override;
    std::optional<std::string> wallpaper(const std::string& monitorId) override;
    bool setWallpaper(const std::string& monitorId, const std::string& path) override;
    bool setPosition(int style) override;
};

class FakeShell : public Shell {
public:
    std::vector<std::string> opened;
    void open(const std::string& target) override { opened.push_back(target); }
};

// Draws from a script when one is given, else from a seeded standard generator.
class FakeRandom : public Random {
public:
    std::deque<int> script;
    std::mt19937 generator{1};
    int seeds = 0;
    std::vector<int> ranges; // n of every draw
    void seedFromClock() override { ++seeds; }
    int below(int n) override;
};

class FakeDialogs : public Dialogs {
public:
    struct Shown {
        std::string kind; // "warning", "information", "confirm", "open-picture", "open-gif", "save", "browse"
        std::string text; // message, preset name or browser title
        std::string extra; // browse and the open dialogs: start folder
    };
    std::vector<Shown> shown;
    std::deque<bool> confirmAnswers;       // default: No
    std::deque<std::string> fileAnswers;   // "" cancels; default: cancel
    std::deque<std::string> folderAnswers; // default: "" (cancelled)
    // Runs between a dialog and its answer, e.g. to change the file system while a dialog is open.
    std::function<void(const Shown&)> whileShown;

    void warning(const std::string& text) override;
    void information(const std::string& text) override;
    bool confirm(const std::string& text) override;
    bool openPicture(const std::string& startFolder, std::string& chosen) override;
    bool openGif(const std::string& startFolder, std::string& chosen) override;
    bool saveGif(const std::string& presetName, std::string& chosen) override;
    std::string BrowseForFolder(const std::string& title, const std::string& startFolder) override;

    std::vector<std::string> texts(const std::string& kind) const;

private:
    void show(Shown shown);
    bool answerFile(std::string& chosen);
};

// All fakes together, as the program's services.
struct FakeServices {
    FakeRegistryFactory registry;
    FakeFileSystem files;
    FakeWallpaper wallpaper;
    FakeShell shell;
    FakeRandom random;
    FakeDialogs dialogs;
    FakeMonitorWallpaper monitors;
    Services services() {
        Services services{registry, files, wallpaper, shell, random, dialogs};
        services.monitors = &monitors;
        return services;
    }
};

} // namespace tolmarin::testing
