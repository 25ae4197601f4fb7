#include "platform/win32/Win32Registry.h"

#include "platform/win32/UniqueHandle.h"

#include <windows.h>

#include <string>
#include <vector>

namespace tolmarin::win32 {

namespace {

class Win32Registry final : public Registry {
public:
    void setRoot(RegistryRoot root) override {
        closeKey();
        root_ = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    }

    bool openKey(const std::string& path) override {
        closeKey();
        HKEY key = nullptr;
        if (RegOpenKeyExA(root_, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
        key_.reset(key);
        return true;
    }

    std::string readString(const std::string& name) override {
        if (!key_) return {};
        // The value may change between asking its size and reading it; ask again until it fits.
        std::vector<char> data;
        DWORD type = 0;
        DWORD size = 0;
        LONG status = RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type, nullptr, &size);
        while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
            if (type != REG_SZ && type != REG_EXPAND_SZ) throw registryTypeError(name);
            data.assign(size + 1u, '\0'); // one more, for data stored without its NUL
            DWORD got = size;
            status = RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &got);
            if (status == ERROR_SUCCESS) {
                if (type != REG_SZ && type != REG_EXPAND_SZ) throw registryTypeError(name);
                const std::string text(data.data(), got);
                return text.substr(0, text.find('\0'));
            }
            size = got;
        }
        return {}; // missing, or not readable: no text
    }

    void writeString(const std::string& name, const std::string& value) override {
        const LONG status = key_ ? RegSetValueExA(key_.get(), name.c_str(), 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(value.c_str()),
                                                  static_cast<DWORD>(value.size() + 1))
                                 : ERROR_INVALID_HANDLE;
        if (status != ERROR_SUCCESS) throw registryWriteError(name);
    }

    bool deleteValue(const std::string& name) override {
        return key_ && RegDeleteValueA(key_.get(), name.c_str()) == ERROR_SUCCESS;
    }

    void closeKey() override { key_.reset(); }

private:
    HKEY root_ = HKEY_CURRENT_USER;
    KeyHandle key_;
};

} // namespace

std::unique_ptr<Registry> Win32RegistryFactory::create() { return std::make_unique<Win32Registry>(); }

} // namespace tolmarin::win32
