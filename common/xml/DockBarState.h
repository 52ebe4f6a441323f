#pragma once
#include <string>
#include <vector>
#include "xml/ControlBarInfo.h"

// One bar of a saved dock state, named instead of numbered ("dockbar" of a layout file). The
// values are those a bar has when its element does not give them.
struct ZRN_DockBarState {
    std::wstring name;
    bool visible = true;
    bool docking = false;
    bool floating = false;
    ZRN_ControlBarInfo::Rect dockPosition;
    int32_t mruWidth = 32767;
    uint32_t mruDockId = 0;
    uint32_t floatStyle = 0;
    ZRN_ControlBarInfo::Point floatPosition{INT32_MIN, INT32_MIN};
    ZRN_ControlBarInfo::Point position;
    ZRN_ControlBarInfo::Point sizeFloat;
    ZRN_ControlBarInfo::Point sizeHorz;
    ZRN_ControlBarInfo::Point sizeVert;
    std::vector<std::wstring> dockedBars;

    bool operator==(const ZRN_DockBarState&) const = default;
};
