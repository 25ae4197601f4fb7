#pragma once
// The registry through advapi32's ANSI functions.
#include "platform/Registry.h"

namespace tolmarin::win32 {

// Each object starts on the current user's root. Keys are opened with full access and never created;
// the open key is closed on closeKey, setRoot, the next openKey and destruction.
class Win32RegistryFactory : public RegistryFactory {
public:
    std::unique_ptr<Registry> create() override;
};

} // namespace tolmarin::win32
