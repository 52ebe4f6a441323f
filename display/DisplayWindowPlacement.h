#pragma once
#include <cstdint>

// The main window as a display file keeps it: its normal-position rectangle and the shown bars.
struct DisplayWindowPlacement {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool maximized = false;
    bool toolbar = true;
    bool statusbar = true;
    // A "window" element was read into this placement.
    bool read = false;
};
