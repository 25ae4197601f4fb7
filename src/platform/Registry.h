#pragma once
// The registry as the program uses it: one object per operation, opened from a root, never creating keys.
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace tolmarin {

enum class RegistryRoot { CurrentUser, LocalMachine };

class Registry {
public:
    virtual ~Registry() = default;
    // Later opens start at this root; closes any open key.
    virtual void setRoot(RegistryRoot root) = 0;
    // Opens an existing key with full access. False when it is missing or access is refused; never throws.
    virtual bool OpenKey(const std::string& path) = 0;
    // Opens an existing key for reading only, as a standard user may open the machine's keys. The 32-bit
    // view of the registry comes first, where a 32-bit program (Messenger) keeps its keys on 64-bit
    // Windows; a key that is not there is opened in the native view. False as OpenKey.
    virtual bool openKeyReadOnly(const std::string& path) = 0;
    // True when the open key holds a value of that name, of whatever type.
    virtual bool valueExists(const std::string& name) = 0;
    // Text up to its first NUL, unexpanded; empty when missing. A value of another type than
    // REG_SZ/REG_EXPAND_SZ throws Error("'%s' のデータ型が不正です").
    virtual std::string ReadString(const std::string& name) = 0;
    // A value Windows keeps as text but that tweak tools and deployment scripts may store as a number
    // (the wallpaper style values): a REG_DWORD reads as its signed number in decimal, text as
    // ReadString. Other types throw as ReadString.
    virtual std::string readTextOrNumber(const std::string& name) = 0;
    // A path value as the system uses it: as ReadString, with the environment variables of a
    // REG_EXPAND_SZ value expanded ("%SystemRoot%\Web\x.jpg"). The stored value keeps its form.
    virtual std::string readPath(const std::string& name) = 0;
    // REG_SZ; a refused write throws Error("'%s' の設定に失敗しました").
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    virtual bool DeleteValue(const std::string& name) = 0;
    virtual void CloseKey() = 0;
};

// The errors of registry access, shared by the real registry and its stand-ins.
Error registryTypeError(const std::string& valueName);  // "'%s' のデータ型が不正です"
Error registryWriteError(const std::string& valueName); // "'%s' の設定に失敗しました"

// Creates registry objects on the current user's root.
class RegistryFactory {
public:
    virtual ~RegistryFactory() = default;
    virtual std::unique_ptr<Registry> create() = 0;
};

} // namespace tolmarin
