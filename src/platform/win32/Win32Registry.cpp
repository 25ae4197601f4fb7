#include "platform/win32/Win32Registry.h"

#include "platform/win32/AnsiPath.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <string>
#include <vector>

namespace tolmarin::win32 {

namespace {

LONG queryValue(HKEY key, const char* name, DWORD* type, char* data, DWORD* size) {
    return RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(data), size);
}

LONG queryValue(HKEY key, const wchar_t* name, DWORD* type, wchar_t* data, DWORD* size) {
    return RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE*>(data), size);
}

// A text value in characters of the function's kind, up to its first NUL; nothing when missing or not
// readable. The value may change between asking its size and reading it; asked again until it fits.
template <typename Char>
std::optional<std::basic_string<Char>> queryText(HKEY key, const std::basic_string<Char>& name,
                                                 const std::string& nameForErrors) {
    std::vector<Char> data;
    DWORD type = 0;
    DWORD size = 0;
    LONG status = queryValue(key, name.c_str(), &type, nullptr, &size);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) throw registryTypeError(nameForErrors);
        data.assign(size / sizeof(Char) + 2u, Char()); // room for data stored without its NUL
        DWORD got = size;
        status = queryValue(key, name.c_str(), &type, data.data(), &got);
        if (status == ERROR_SUCCESS) {
            if (type != REG_SZ && type != REG_EXPAND_SZ) throw registryTypeError(nameForErrors);
            const std::basic_string<Char> text(data.data(), got / sizeof(Char));
            return text.substr(0, text.find(Char()));
        }
        size = got;
    }
    return std::nullopt;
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
        return key_ && RegQueryValueExA(key_.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                           ERROR_SUCCESS;
    }

    std::string ReadString(const std::string& name) override {
        if (!key_) return {};
        return queryText(key_.get(), name, name).value_or(std::string()); // missing: no text
    }

    std::optional<std::string> readPath(const std::string& name) override {
        if (!key_) return std::string();
        const std::optional<std::wstring> text = readWideText(key_.get(), name);
        return text ? ansiPath(*text) : std::string();
    }

    void WriteString(const std::string& name, const std::string& value) override {
        const LONG status = key_ ? RegSetValueExA(key_.get(), name.c_str(), 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(value.c_str()),
                                                  static_cast<DWORD>(value.size() + 1))
                                 : ERROR_INVALID_HANDLE;
        if (status != ERROR_SUCCESS) throw registryWriteError(name);
    }

    bool DeleteValue(const std::string& name) override {
        return key_ && RegDeleteValueA(key_.get(), name.c_str()) == ERROR_SUCCESS;
    }

    void CloseKey() override { key_.reset(); }

private:
    bool open(const std::string& path, REGSAM access) {
        CloseKey();
        HKEY key = nullptr;
        if (RegOpenKeyExA(root_, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return false;
        key_.reset(key);
        return true;
    }

    HKEY root_ = HKEY_CURRENT_USER;
    KeyHandle key_;
};

} // namespace

std::optional<std::wstring> readWideText(HKEY key, const std::string& name) {
    return queryText(key, wide(name), name);
}

std::unique_ptr<Registry> Win32RegistryFactory::create() { return std::make_unique<Win32Registry>(); }

} // namespace tolmarin::win32
