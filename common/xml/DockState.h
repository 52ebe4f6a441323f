#pragma once
#include <vector>
#include "xml/ControlBarInfo.h"

// The frame's whole docking layout in its own terms: the screen it was taken on, the area bars
// may take on the current screen, and one record per bar.
struct ZRN_DockState {
    ZRN_ControlBarInfo::Point screenSize;
    ZRN_ControlBarInfo::Rect clipRect;
    std::vector<ZRN_ControlBarInfo> bars;

    void Clear() {
        screenSize = {};
        bars.clear();
    }
};
