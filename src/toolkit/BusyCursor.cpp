/*
 * Sets the wait cursor once per object, keeping the earlier cursor to restore on destruction.
 */
#include "toolkit/BusyCursor.h"

namespace tolmarin::toolkit {

void BusyCursor::show() {
    if (shown_) return;
    previous_ = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    shown_ = true;
    // Shared by all objects; anyShown reads it.
    ++shownCount_;
}

BusyCursor::~BusyCursor() {
    if (!shown_) return;
    --shownCount_;
    SetCursor(previous_);
}

} // namespace tolmarin::toolkit
