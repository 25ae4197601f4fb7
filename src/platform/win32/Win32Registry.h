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

// A text value as stored: every character up to its first NUL, and its type (REG_SZ or REG_EXPAND_SZ).
struct StoredText {
    std::wstring text;
    DWORD type = REG_SZ;
};

// A text value read through the wide function. Nothing when the value is missing; a value of another
// type than REG_SZ/REG_EXPAND_SZ throws as ReadString.
std::optional<StoredText> readStoredText(HKEY key, const std::string& name);

// The text with its environment variables expanded when it is a REG_EXPAND_SZ value, as the system
// expands them where it uses such a value; a variable that is not set stays as written.
std::wstring expandedText(const StoredText& stored);

} // namespace tolmarin::win32
