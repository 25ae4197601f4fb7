/*
 * Implements Registry on one open key per object under root_. readValue reads a value's type and
 * bytes, asking again when the value grows between calls. textOf turns the bytes into wide text
 * cut at the first NUL. readStoredText and expandedText are also offered outside this file.
 * setRoot, each open and CloseKey close the key held before.
 */
#include "platform/win32/Win32Registry.h"

#include "platform/win32/SystemError.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <cstring>
#include <string>
#include <vector>

namespace tolmarin::win32 {

namespace {

// A value's type and bytes. The value may change between asking its size and reading it; asked again
// until it fits. Nothing when it is missing (or cannot be read).
struct StoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

std::optional<StoredValue> readValue(HKEY key, const std::string& name) {
    const std::wstring wideName = wide(name);
    StoredValue value;
    DWORD size = 0;
    // A null data pointer asks only for the type and the size in bytes.
    LONG status = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type, nullptr, &size);
    // Any status other than success or ERROR_MORE_DATA, such as a missing value, ends the loop
    // with nullopt.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        // Two extra zero wide characters give a text stored without its terminator somewhere to
        // end.
        value.bytes.assign(size + 2 * sizeof(wchar_t), 0); // room for a text stored without its NUL
        DWORD got = size;
        status = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type, value.bytes.data(), &got);
        if (status == ERROR_SUCCESS) {
            // Trimmed to the bytes actually read. textOf copes with a missing NUL by taking every
            // character.
            value.bytes.resize(got);
            return value;
        }
        // On ERROR_MORE_DATA, got holds the value's new size, and the next pass allocates that
        // much.
        size = got;
    }
    return std::nullopt;
}

bool isText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

StoredText textOf(const StoredValue& value) {
    // An odd byte count drops its last byte: 7 bytes give 3 characters.
    std::wstring text(value.bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), value.bytes.data(), text.size() * sizeof(wchar_t));
    // Stored "ab\0cd" gives "ab". With no NUL, find returns npos and the whole text is kept.
    return {text.substr(0, text.find(L'\0')), value.type};
}

class Win32Registry final : public Registry {
public:
    void setRoot(RegistryRoot root) override {
        CloseKey();
        // Any root other than LocalMachine maps to the current user.
        root_ = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    }

    bool OpenKey(const std::string& path) override { return open(path, KEY_ALL_ACCESS); }

    // The 32-bit view is tried first; if that open fails for any reason, the native view is tried.
    bool openKeyReadOnly(const std::string& path) override {
        // Without a 32-bit view (32-bit Windows before XP x64 refuses the flag) the native view is the
        // only one.
        return open(path, KEY_READ | KEY_WOW64_32KEY) || open(path, KEY_READ);
    }

    bool valueExists(const std::string& name) override {
        // Null type and data pointers make this an existence check only; no open key means false.
        return key_ && RegQueryValueExW(key_.get(), wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
                           ERROR_SUCCESS;
    }

    std::string ReadString(const std::string& name) override {
        if (!key_) return {};
        const std::optional<StoredText> stored = readStoredText(key_.get(), name);
        return stored ? narrow(stored->text) : std::string(); // missing: no text
    }

    std::string readTextOrNumber(const std::string& name) override {
        if (!key_) return {};
        const std::optional<StoredValue> value = readValue(key_.get(), name);
        if (!value) return {};
        // Only a REG_DWORD of exactly 4 bytes is read as a number. 0xFFFFFFFF gives "-1".
        if (value->type == REG_DWORD && value->bytes.size() == sizeof(std::int32_t)) {
            std::int32_t number = 0; // signed, as a style of -1 is written
            std::memcpy(&number, value->bytes.data(), sizeof number);
            return std::to_string(number);
        }
        // Types other than text or a 4-byte REG_DWORD throw.
        if (!isText(value->type)) throw registryTypeError(name);
        return narrow(textOf(*value).text);
    }

    std::string readPath(const std::string& name) override {
        if (!key_) return {};
        const std::optional<StoredText> stored = readStoredText(key_.get(), name);
        return stored ? narrow(expandedText(*stored)) : std::string();
    }

    void WriteString(const std::string& name, const std::string& value) override {
        const std::wstring text = wide(value);
        // The stored size includes the terminating NUL. With no key open, the status is
        // ERROR_INVALID_HANDLE, so the write throws.
        const LONG status = key_ ? RegSetValueExW(key_.get(), wide(name).c_str(), 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)))
                                 : ERROR_INVALID_HANDLE;
        if (status != ERROR_SUCCESS)
            throw systemError(registryWriteError(name).what(), static_cast<DWORD>(status));
    }

    bool DeleteValue(const std::string& name) override {
        // False both for a value that is missing and for any other failure.
        return key_ && RegDeleteValueW(key_.get(), wide(name).c_str()) == ERROR_SUCCESS;
    }

    void CloseKey() override { key_.reset(); }

private:
    bool open(const std::string& path, REGSAM access) {
        CloseKey();
        HKEY key = nullptr;
        // On failure the object is left with no open key, because CloseKey has already run.
        if (RegOpenKeyExW(root_, wide(path).c_str(), 0, access, &key) != ERROR_SUCCESS) return false;
        key_.reset(key);
        return true;
    }

    HKEY root_ = HKEY_CURRENT_USER;
    KeyHandle key_;
};

} // namespace

std::optional<StoredText> readStoredText(HKEY key, const std::string& name) {
    const std::optional<StoredValue> value = readValue(key, name);
    if (!value) return std::nullopt;
    if (!isText(value->type)) throw registryTypeError(name);
    return textOf(*value);
}

std::wstring expandedText(const StoredText& stored) {
    // Returned unchanged unless it is REG_EXPAND_SZ and contains a %.
    if (stored.type != REG_EXPAND_SZ || stored.text.find(L'%') == std::wstring::npos) return stored.text;
    // The expansion may grow between asking its size and making it; asked again until it fits.
    std::wstring expanded(stored.text.size() + 1, L'\0');
    for (;;) {
        const DWORD needed = ExpandEnvironmentStringsW(stored.text.c_str(), expanded.data(),
                                                       static_cast<DWORD>(expanded.size()));
        // 0 means the expansion failed; the text is given back as written.
        if (needed == 0) return stored.text;
        if (needed <= expanded.size()) {
            // needed counts the NUL. If "%X%\a" expands to "C:\d\a", needed is 7 and the text
            // keeps 6 characters.
            expanded.resize(needed - 1); // without its NUL
            return expanded;
        }
        // The buffer was too small, so it grows to the reported size and the expansion is tried
        // again.
        expanded.assign(needed, L'\0');
    }
}

std::unique_ptr<Registry> Win32RegistryFactory::create() { return std::make_unique<Win32Registry>(); }

} // namespace tolmarin::win32
