#pragma once
// Documents and addresses opened by the shell with the program registered for them.
#include "platform/System.h"

namespace tolmarin::win32 {

class Win32Shell : public Shell {
public:
    void open(const std::string& target) override;
};

} // namespace tolmarin::win32
