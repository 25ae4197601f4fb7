#pragma once
// The system's progress bar, from 0 to 100.
#include "toolkit/Control.h"

namespace tolmarin::toolkit {

struct ProgressBarArgs {
    Bounds96 bounds96;
};

class ProgressBar : public Control {
public:
    ProgressBar(Control& parent, const ProgressBarArgs& args);
    int position() const;
    void setPosition(int percent); // kept within 0 to 100
};

} // namespace tolmarin::toolkit
