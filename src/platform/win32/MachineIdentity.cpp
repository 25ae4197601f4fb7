/*
 * Derives a tag for this machine from the computer name and the registry's MachineGuid, joined by
 * a line break and hashed by machineHash into sixteen hex digits. thisMachine builds it on its
 * first call and keeps it for the process. Either part that cannot be read adds an empty string
 * instead of failing.
 */
#include "platform/win32/MachineIdentity.h"

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace tolmarin::win32 {

namespace {

std::string computerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // On success `size` holds the count of characters written without the NUL, so only the name is
    // narrowed.
    return GetComputerNameW(name, &size) ? narrow(std::wstring_view(name, size)) : std::string();
}

// The installation's identity; kept in the native view, which a 32-bit program reaches by asking for it.
std::string installationIdentity() {
    const wchar_t* const key = L"SOFTWARE\\Microsoft\\Cryptography";
    HKEY opened = nullptr;
    // The 64-bit view is asked for first; the plain open is tried only when that one fails.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return {};
    // Owns the key from here, so it is closed on every return and on a throw.
    const KeyHandle owned(opened);
    try {
        const std::optional<StoredText> guid = readStoredText(owned.get(), "MachineGuid");
        return guid ? narrow(guid->text) : std::string();
    } catch (const std::exception&) {
        return {}; // not a text: the name alone tells the machine
    }
}

} // namespace

std::string machineHash(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ull; // 64-bit FNV-1a
    for (const unsigned char byte : text)
        hash = (hash ^ byte) * 0x100000001b3ull;
    // Sixteen digits plus the NUL. %016llx zero-pads, so a hash of 0x1f still gives
    // "000000000000001f".
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

const std::string& thisMachine() {
    // The line break keeps the two parts apart, so a name ending in part of the GUID cannot hash
    // like another pair.
    static const std::string identity = machineHash(computerName() + "\n" + installationIdentity());
    return identity;
}

} // namespace tolmarin::win32
