#pragma once
// The busy cursor while the program works: without handling messages, or handling them between steps of
// its work (Application::processMessages keeps it over the window while one is shown).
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
    // True while any busy cursor is shown.
    static bool anyShown() { return shownCount_ > 0; }

private:
    HCURSOR previous_ = nullptr;
    bool shown_ = false;
    static inline int shownCount_ = 0;
};

} // namespace tolmarin::toolkit
