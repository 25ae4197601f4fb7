// A stand-in for the shell's desktop wallpaper object, for tests under Wine, which has none: an in-process
// COM server of pretend monitors. The monitors and their pictures live in a text file named by the
// environment variable TOLMARIN_TEST_MONITORS, one monitor a line:
//
//     <id> TAB <left> TAB <top> TAB <right> TAB <bottom> TAB ok|refuse TAB <picture>
//
// (UTF-8; "refuse": its SetWallpaper fails). The file is written back as the pictures change, so that the
// next start reads what the last one set. Every call is appended to the same name with ".log" added.
// Without the variable the object cannot be made, and the program sees the one desktop of older systems.
#undef _WIN32_WINNT
// Both version macros are raised before windows.h is included, so that shobjidl.h declares
// IDesktopWallpaper and the position and slideshow types its methods use.
#define _WIN32_WINNT 0x0602
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x06020000

#include <windows.h>

#include <shobjidl.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The only class DllGetClassObject answers for; any other class id gets CLASS_E_CLASSNOTAVAILABLE.
constexpr CLSID kDesktopWallpaperClass = {
    0xc2cf3110, 0x460e, 0x4fc1, {0xb9, 0xd0, 0x8a, 0x1c, 0x0c, 0x9c, 0xc4, 0xbd}};
constexpr IID kDesktopWallpaperInterface = {
    0xb92b56a9, 0x8b55, 0x4e14, {0x9a, 0x89, 0x01, 0x99, 0xbb, 0xb6, 0xf9, 0x3b}};

// Live StandIn objects, raised in the constructor and lowered in the destructor; DllCanUnloadNow
// reports S_OK only while it is zero.
LONG objects = 0;

// The first call measures the length with the terminator, the second fills it in, and the resize
// drops the terminator; a null pointer becomes the text "(null)" so that a log line still shows
// the argument.
std::string utf8(const wchar_t* text) {
    if (!text) return "(null)";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(size - 1));
    return result;
}

// The same two-call conversion in the other direction, used to open the state file by a wide path
// so that folder names outside the code page still work.
std::wstring utf16(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    result.resize(static_cast<std::size_t>(size - 1));
    return result;
}

// A text given to the caller, freed by COM's allocator.
HRESULT give(const std::string& text, LPWSTR* out) {
    // The length counts the terminator: "M1" gives 3 wide characters, 6 bytes, all copied so the
    // caller gets a terminated text to free with CoTaskMemFree.
    const std::wstring wide = utf16(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    CopyMemory(*out, wide.c_str(), bytes);
    return S_OK;
}

std::string statePath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"TOLMARIN_TEST_MONITORS", path, MAX_PATH);
    // GetEnvironmentVariableW returns 0 when the variable is missing and the needed size when the
    // buffer is too small; both give the empty path that makes CreateInstance refuse.
    return length == 0 || length >= MAX_PATH ? std::string() : utf8(path);
}

// One line of the state file: rect is kept as written, and refuses makes SetWallpaper on this
// monitor fail.
struct PretendMonitor {
    std::string id;
    RECT rect{};
    bool refuses = false;
    std::string picture;
};

// Reads every monitor once when made, answers from memory, and writes the whole file back after
// each SetWallpaper that succeeds.
class StandIn final : public IDesktopWallpaper {
public:
    explicit StandIn(std::string path) : path_(std::move(path)) {
        InterlockedIncrement(&objects);
        std::ifstream file(std::filesystem::path(utf16(path_)));
        for (std::string line; std::getline(file, line);) {
            // Strips a carriage return so that a file saved with CRLF reads like the LF lines save
            // writes.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream fields(line);
            PretendMonitor monitor;
            std::string state;
            // An empty line yields no id and is skipped.
            if (!std::getline(fields, monitor.id, '\t')) continue;
            fields >> monitor.rect.left >> monitor.rect.top >> monitor.rect.right >> monitor.rect.bottom >>
                state;
            // Consumes the tab after the state word, so the picture is the rest of the line as it
            // stands, spaces and tabs included.
            fields.get();
            std::getline(fields, monitor.picture);
            // Any word but "refuse" counts as ok.
            monitor.refuses = state == "refuse";
            monitors_.push_back(monitor);
        }
        log("made");
    }
    ~StandIn() { InterlockedDecrement(&objects); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kDesktopWallpaperInterface)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDesktopWallpaper*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    // The object starts with one reference; at zero it deletes itself, which lowers the objects
    // count.
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // A null monitor id means every monitor. The loop returns at the first refusing monitor before
    // save, so the file keeps its earlier pictures; an id matching no line gives E_INVALIDARG and
    // nothing is saved.
    HRESULT STDMETHODCALLTYPE SetWallpaper(LPCWSTR monitorId, LPCWSTR wallpaper) override {
        log("SetWallpaper " + (monitorId ? utf8(monitorId) : std::string("all")) + " " + utf8(wallpaper));
        if (!wallpaper) return E_INVALIDARG;
        bool found = false;
        for (PretendMonitor& monitor : monitors_) {
            if (monitorId && utf8(monitorId) != monitor.id) continue;
            found = true;
            if (monitor.refuses) return E_FAIL;
            monitor.picture = utf8(wallpaper);
        }
        if (!found) return E_INVALIDARG;
        // Saving here is what lets the next program start read the picture this call set.
        save();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWallpaper(LPCWSTR monitorId, LPWSTR* wallpaper) override {
        log("GetWallpaper " + utf8(monitorId));
        const PretendMonitor* monitor = find(monitorId);
        return monitor ? give(monitor->picture, wallpaper) : E_INVALIDARG;
    }
    // Indexes follow the order of lines in the state file; this call is not logged.
    HRESULT STDMETHODCALLTYPE GetMonitorDevicePathAt(UINT index, LPWSTR* id) override {
        if (index >= monitors_.size()) return E_INVALIDARG;
        return give(monitors_[index].id, id);
    }
    HRESULT STDMETHODCALLTYPE GetMonitorDevicePathCount(UINT* count) override {
        log("GetMonitorDevicePathCount");
        *count = static_cast<UINT>(monitors_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMonitorRECT(LPCWSTR monitorId, RECT* rect) override {
        const PretendMonitor* monitor = find(monitorId);
        if (!monitor) return E_INVALIDARG;
        *rect = monitor->rect;
        return S_OK;
    }
    // Calls the program does not need answer E_NOTIMPL; SetPosition alone is accepted, only
    // logged.
    HRESULT STDMETHODCALLTYPE SetBackgroundColor(COLORREF) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBackgroundColor(COLORREF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPosition(DESKTOP_WALLPAPER_POSITION position) override {
        log("SetPosition " + std::to_string(static_cast<int>(position)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPosition(DESKTOP_WALLPAPER_POSITION*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSlideshow(IShellItemArray*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSlideshow(IShellItemArray**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSlideshowOptions(DESKTOP_SLIDESHOW_OPTIONS, UINT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSlideshowOptions(DESKTOP_SLIDESHOW_OPTIONS*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AdvanceSlideshow(LPCWSTR, DESKTOP_SLIDESHOW_DIRECTION) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetStatus(DESKTOP_SLIDESHOW_STATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Enable(WINBOOL) override { return E_NOTIMPL; }

private:
    // A null id matches nothing, so GetWallpaper and GetMonitorRECT answer E_INVALIDARG for it.
    const PretendMonitor* find(LPCWSTR monitorId) const {
        if (!monitorId) return nullptr;
        for (const PretendMonitor& monitor : monitors_)
            if (monitor.id == utf8(monitorId)) return &monitor;
        return nullptr;
    }
    void save() const {
        // Written in binary, so each line ends in LF alone; the picture is written last so that it
        // may hold tabs.
        std::ofstream file(std::filesystem::path(utf16(path_)), std::ios::binary | std::ios::trunc);
        for (const PretendMonitor& monitor : monitors_)
            file << monitor.id << '\t' << monitor.rect.left << '\t' << monitor.rect.top << '\t'
                 << monitor.rect.right << '\t' << monitor.rect.bottom << '\t'
                 << (monitor.refuses ? "refuse" : "ok") << '\t' << monitor.picture << "\n";
    }
    void log(const std::string& call) const {
        // Opened for appending on each call, so calls of every object and every run collect in one
        // log in order.
        std::ofstream file(std::filesystem::path(utf16(path_ + ".log")), std::ios::binary | std::ios::app);
        file << call << "\n";
    }

    // Starts at one for the reference CreateInstance holds while it asks for the interface.
    LONG references_ = 1;
    std::string path_;
    std::vector<PretendMonitor> monitors_;
};

// A single static instance: AddRef and Release return fixed counts and never delete it, so
// QueryInterface needs no AddRef.
class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        const std::string path = statePath();
        // Without the state file the class reports itself unregistered, and the program falls back
        // to the one desktop.
        if (path.empty()) return REGDB_E_CLASSNOTREG;
        StandIn* object = new StandIn(path);
        const HRESULT result = object->QueryInterface(iid, out);
        // Balances the starting reference: after a successful QueryInterface the caller holds the
        // only one, and after a failed one the object is deleted here.
        object->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

} // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    // Any interface but IUnknown and IClassFactory is refused by the factory's QueryInterface,
    // which also clears out.
    if (!IsEqualCLSID(clsid, kDesktopWallpaperClass)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // Live objects keep the DLL loaded; the factory is static and is not counted.
    return objects == 0 ? S_OK : S_FALSE;
}
