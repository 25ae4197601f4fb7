#pragma once
// The busy cursor while the program works without handling messages.
#include <windows.h>

namespace tolmarin::toolkit {

// Shows the busy cursor from show() on, and the cursor that was there before once the object goes. The
// cursor then stays until the mouse moves over a window, which sets its own again.
class BusyCursor {
public:
    BusyCursor() = default;
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void show(); // again while shown: nothing
    bool shown() const { return shown_; }

private:
    HCURSOR previous_ = nullptr;
    bool shown_ = false;
};

} // namespace tolmarin::toolkit
