#pragma once
// Which machine this is, for names that another machine sharing a folder must tell from its own.
#include <string>

namespace tolmarin::win32 {

// Sixteen hexadecimal digits, the same for every process of this machine and different on another: a
// hash of the computer's name (unique on a network) and of the installation's own identity (MachineGuid,
// which tells apart two Wine prefixes, or two cloned installations, of one name). Made once.
const std::string& thisMachine();

// The hash behind thisMachine: sixteen lower-case hexadecimal digits.
std::string machineHash(const std::string& text);

} // namespace tolmarin::win32
