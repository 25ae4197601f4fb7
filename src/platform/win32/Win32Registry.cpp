#include "platform/win32/Win32Registry.h"

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <string>
#include <vector>

namespace tolmarin::win32 {

namespace {

LONG queryValue(HKEY key, const wchar_t* name, DWORD* type, wchar_t* data, DWORD* size) {
    return RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE*>(data), size);
}

class Win32Registry final : public Registry {
public:
    void setRoot(RegistryRoot root) override {
        CloseKey();
        root_ = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    }

    bool OpenKey(const std::string& path) override { return open(path, KEY_ALL_ACCESS); }

    bool openKeyReadOnly(const std::string& path) override {
        // Without a 32-bit view (32-bit Windows before XP x64 refuses the flag) the native view is the
        // only one.
        return open(path, KEY_READ | KEY_WOW64_32KEY) || open(path, KEY_READ);
    }

    bool valueExists(const std::string& name) override {
        return key_ && RegQueryValueExW(key_.get(), wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
                           ERROR_SUCCESS;
    }

    std::string ReadString(const std::string& name) override {
        if (!key_) return {};
        const std::optional<std::wstring> text = readWideText(key_.get(), name);
        return text ? narrow(*text) : std::string(); // missing: no text
    }

    void WriteString(const std::string& name, const std::string& value) override {
        const std::wstring text = wide(value);
        const LONG status = key_ ? RegSetValueExW(key_.get(), wide(name).c_str(), 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)))
                                 : ERROR_INVALID_HANDLE;
        if (status != ERROR_SUCCESS) throw registryWriteError(name);
    }

    bool DeleteValue(const std::string& name) override {
        return key_ && RegDeleteValueW(key_.get(), wide(name).c_str()) == ERROR_SUCCESS;
    }

    void CloseKey() override { key_.reset(); }

private:
    bool open(const std::string& path, REGSAM access) {
        CloseKey();
        HKEY key = nullptr;
        if (RegOpenKeyExW(root_, wide(path).c_str(), 0, access, &key) != ERROR_SUCCESS) return false;
        key_.reset(key);
        return true;
    }

    HKEY root_ = HKEY_CURRENT_USER;
    KeyHandle key_;
};

} // namespace

// The value may change between asking its size and reading it; asked again until it fits.
std::optional<std::wstring> readWideText(HKEY key, const std::string& name) {
    const std::wstring wideName = wide(name);
    std::vector<wchar_t> data;
    DWORD type = 0;
    DWORD size = 0;
    LONG status = queryValue(key, wideName.c_str(), &type, nullptr, &size);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) throw registryTypeError(name);
        data.assign(size / sizeof(wchar_t) + 2u, L'\0'); // room for data stored without its NUL
        DWORD got = size;
        status = queryValue(key, wideName.c_str(), &type, data.data(), &got);
        if (status == ERROR_SUCCESS) {
            if (type != REG_SZ && type != REG_EXPAND_SZ) throw registryTypeError(name);
            const std::wstring text(data.data(), got / sizeof(wchar_t));
            return text.substr(0, text.find(L'\0'));
        }
        size = got;
    }
    return std::nullopt;
}

std::unique_ptr<Registry> Win32RegistryFactory::create() { return std::make_unique<Win32Registry>(); }

} // namespace tolmarin::win32
