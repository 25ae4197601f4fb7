#pragma once
// The registry through advapi32's wide functions: every name and value as stored.
#include "platform/Registry.h"

#include <windows.h>

#include <optional>
#include <string>

namespace tolmarin::win32 {

// Each object starts on the current user's root. Keys are opened with full access (OpenKey) or for
// reading (openKeyReadOnly) and never created; the open key is closed on CloseKey, setRoot, the next
// open and destruction.
class Win32RegistryFactory : public RegistryFactory {
public:
    std::unique_ptr<Registry> create() override;
};

// A text value read through the wide function, up to its first NUL: every character as stored. Nothing
// when the value is missing; a value of another type than REG_SZ/REG_EXPAND_SZ throws as ReadString.
std::optional<std::wstring> readWideText(HKEY key, const std::string& name);

} // namespace tolmarin::win32
