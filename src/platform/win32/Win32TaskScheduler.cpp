/*
 * Registers the program to start at logon or on a schedule. On Windows 6.0 and later it uses the
 * Task Scheduler 2.0 COM service, with one task per user whose name comes from scheduleTaskName
 * and whose definition is XML. Earlier systems get a value in the current user's Run key, which
 * can only mean at logon. COM and BSTR functions are loaded at run time through systemFunction.
 * ComRef and Bstr each own one reference or one string for the length of a call. Every read, write
 * and remove connects again through connect.
 */
#include "platform/win32/Win32TaskScheduler.h"

#include "platform/Error.h"
#include "platform/TaskDefinition.h"
#include "platform/win32/RunningWindowsVersion.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <oleauto.h>
#include <taskschd.h>

#include <cstdio>
#include <utility>

namespace tolmarin::win32 {

namespace {

// Used only when taskScheduler2_ is false.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Tolmarin";

// The scheduler's class and interface, spelled here so that the program needs no import library for them.
constexpr CLSID kTaskSchedulerClass = {
    0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};
constexpr IID kTaskServiceInterface = {
    0x2faba4c7, 0x4da9, 0x4013, {0x96, 0x97, 0x20, 0xcc, 0x3f, 0xd4, 0x0f, 0x85}};

// One counted reference to a COM object, released once.
template <typename Interface> class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (object_) object_->Release();
    }
    Interface* operator->() const { return object_; }
    Interface** put() { return &object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    Interface* object_ = nullptr;
};

// A BSTR owned for one call.
class Bstr {
public:
    // The length is passed explicitly, so the whole converted text is kept, embedded NULs
    // included. A null result is reported as out of memory.
    explicit Bstr(const std::string& text) {
        static const auto sysAllocString =
            systemFunction<decltype(SysAllocStringLen)>(L"oleaut32.dll", "SysAllocStringLen");
        const std::wstring w = wide(text);
        value_ = sysAllocString(w.c_str(), static_cast<UINT>(w.size()));
        if (!value_) throw Error("メモリが不足しています");
    }
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { free(value_); }
    BSTR get() const { return value_; }
    // Frees any string it holds before handing out the slot, so an object can be filled again.
    BSTR* put() {
        free(std::exchange(value_, nullptr));
        return &value_;
    }
    std::string text() const {
        // Uses the stored length, not the first NUL.
        return value_ ? narrow(std::wstring_view(value_, SysStringLength(value_))) : std::string();
    }

private:
    static void free(BSTR value) {
        static const auto sysFreeString =
            systemFunction<decltype(SysFreeString)>(L"oleaut32.dll", "SysFreeString");
        if (value) sysFreeString(value);
    }
    static UINT SysStringLength(BSTR value) {
        static const auto sysStringLen =
            systemFunction<decltype(SysStringLen)>(L"oleaut32.dll", "SysStringLen");
        return sysStringLen(value);
    }
    BSTR value_ = nullptr;
};

void check(HRESULT result, const std::string& what) {
    // Failure codes throw with the given message; success codes pass.
    if (FAILED(result)) throwResult(what, result);
}

std::string currentUser() {
    // 256 characters hold the name; a longer name makes GetUserNameW fail and throw.
    std::wstring name(256, L'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (!GetUserNameW(name.data(), &size)) throwLastError("ユーザー名を取得できません");
    // On success size counts the terminating NUL, so one character is dropped.
    name.resize(size > 0 ? size - 1 : 0);
    // The domain (the computer's name for a local account) makes the account unambiguous to the scheduler.
    std::wstring domain(256, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(L"USERDOMAIN", domain.data(), static_cast<DWORD>(domain.size()));
    if (length > 0 && length < domain.size()) {
        domain.resize(length);
        return narrow(domain) + "\\" + narrow(name);
    }
    return narrow(name);
}

std::string localTimeText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32];
    // Year-month-day, T, hour:minute, with the seconds always 00, in local time.
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:00", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute);
    return text;
}

// The scheduler's root folder, connected as the current user.
struct Connection {
    ComRef<ITaskService> service;
    ComRef<ITaskFolder> root;
};

// Needs COM entered on this thread. The service is created in-process, connected with empty
// arguments (the local machine as the current user), and then asked for its root folder "\". Each
// step throws with its own message.
void connect(Connection& connection) {
    enterComApartment();
    static const auto coCreateInstance =
        systemFunction<decltype(CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    check(coCreateInstance(kTaskSchedulerClass, nullptr, CLSCTX_INPROC_SERVER, kTaskServiceInterface,
                           reinterpret_cast<void**>(connection.service.put())),
          "タスク スケジューラを開けません");
    VARIANT none;
    none.vt = VT_EMPTY;
    check(connection.service->Connect(none, none, none, none), "タスク スケジューラに接続できません");
    Bstr root("\\");
    check(connection.service->GetFolder(root.get(), connection.root.put()),
          "タスク スケジューラを開けません");
}

// A missing task or folder comes back as one of these two codes.
bool notFound(HRESULT result) {
    return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
           result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// The Run key of Windows XP.
struct RunKeyTraits {
    using Handle = HKEY;
    static HKEY invalid() { return nullptr; }
    static void close(HKEY key) { RegCloseKey(key); }
};
using RunKey = UniqueHandle<RunKeyTraits>;

RunKey openRunKey(REGSAM access) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, access, &key);
    if (status != ERROR_SUCCESS) {
        // Only a read tolerates a missing Run key and gets an empty handle; opening it to write
        // throws, since RegOpenKeyExW creates nothing.
        if (status == ERROR_FILE_NOT_FOUND && access == KEY_QUERY_VALUE) return RunKey();
        throw systemError("スタートアップの設定を開けません", static_cast<DWORD>(status));
    }
    return RunKey(key);
}

} // namespace

Win32TaskScheduler::Win32TaskScheduler() : Win32TaskScheduler(runningWindowsVersion()) {}

// Task Scheduler 2.0 is used from Windows 6.0 on.
Win32TaskScheduler::Win32TaskScheduler(WindowsVersion version) : taskScheduler2_(version.atLeast(6, 0)) {}

const std::string& Win32TaskScheduler::user() {
    // Looked up on first use and kept; currentUser throws when the name cannot be read.
    if (user_.empty()) user_ = currentUser();
    return user_;
}

ScheduleAbilities Win32TaskScheduler::abilities() const {
    if (taskScheduler2_) return {.available = true, .interval = true, .unlockAndWake = true};
    // The Run key can only start the program at logon, with no interval and no unlock or wake
    // triggers.
    return {.available = true, .interval = false, .unlockAndWake = false};
}

ScheduleRegistration Win32TaskScheduler::read() {
    if (!taskScheduler2_) {
        ScheduleRegistration registration;
        const RunKey key = openRunKey(KEY_QUERY_VALUE);
        // No Run key, or no value in it, means not registered.
        if (!key) return registration;
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key.get(), kRunValue, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
            return registration;
        // One character more than the stored bytes, so a value without a terminator still ends in
        // NUL.
        std::wstring command(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(command.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key.get(), kRunValue, nullptr, &type, reinterpret_cast<BYTE*>(command.data()),
                             &bytes) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return registration;
        // Cut at the first NUL.
        command.resize(wcsnlen(command.c_str(), command.size()));
        registration.registered = true;
        // A value in the Run key can only mean starting at logon.
        registration.choice.atLogon = true;
        registration.program = commandProgram(narrow(command));
        return registration;
    }
    Connection connection;
    connect(connection);
    ComRef<IRegisteredTask> task;
    Bstr name(scheduleTaskName(user()));
    const HRESULT found = connection.root->GetTask(name.get(), task.put());
    // No task of this name gives an empty registration instead of an error.
    if (notFound(found)) return {};
    check(found, "自動切り替えの登録を読めません");
    Bstr xml;
    check(task->get_Xml(xml.put()), "自動切り替えの登録を読めません");
    ScheduleRegistration registration = parseTaskDefinition(xml.text());
    VARIANT_BOOL enabled = VARIANT_TRUE;
    // enabled is set only when get_Enabled succeeds; otherwise the value from parseTaskDefinition
    // stays.
    if (SUCCEEDED(task->get_Enabled(&enabled))) registration.enabled = enabled != VARIANT_FALSE;
    return registration;
}

void Win32TaskScheduler::write(const ScheduleChoice& choice, const std::string& program,
                               const std::string& folder) {
    if (!taskScheduler2_) {
        // Without Task Scheduler 2.0 only at-logon starts exist, so any other choice removes the
        // registration.
        if (!choice.atLogon) return remove();
        const RunKey key = openRunKey(KEY_SET_VALUE);
        const std::wstring command = wide(runKeyCommand(program));
        const LONG status =
            RegSetValueExW(key.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS)
            throw systemError("スタートアップに登録できません", static_cast<DWORD>(status));
        return;
    }
    Connection connection;
    connect(connection);
    const std::string xmlText = taskDefinitionXml(
        choice, {.path = program, .folder = folder, .user = user(), .startBoundary = localTimeText()});
    Bstr name(scheduleTaskName(user()));
    Bstr xml(xmlText);
    VARIANT none;
    none.vt = VT_EMPTY;
    ComRef<IRegisteredTask> task;
    // TASK_CREATE_OR_UPDATE replaces a task of the same name. The interactive token runs it as the
    // logged-on user, with no password stored.
    check(connection.root->RegisterTask(name.get(), xml.get(), TASK_CREATE_OR_UPDATE, none, none,
                                        TASK_LOGON_INTERACTIVE_TOKEN, none, task.put()),
          "タスク スケジューラに登録できません");
}

void Win32TaskScheduler::remove() {
    if (!taskScheduler2_) {
        // Throws when the Run key itself cannot be opened for writing.
        const RunKey key = openRunKey(KEY_SET_VALUE);
        const LONG status = RegDeleteValueW(key.get(), kRunValue);
        // A value that is already gone counts as removed.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            throw systemError("スタートアップの登録を解除できません", static_cast<DWORD>(status));
        return;
    }
    Connection connection;
    connect(connection);
    Bstr name(scheduleTaskName(user()));
    const HRESULT removed = connection.root->DeleteTask(name.get(), 0);
    // A task that does not exist counts as removed; any other failure throws.
    if (!notFound(removed)) check(removed, "タスク スケジューラの登録を解除できません");
}

} // namespace tolmarin::win32
