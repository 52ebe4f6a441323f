#pragma once
#include <cstdint>
#include <vector>

// One bar of the frame's docking layout as the frame reports it and takes it back: a toolbar,
// the status bar, a docking panel, one of the four dock sites or the dock bar of a floating
// frame. Bars are identified by control id; a dock bar lists the ids of the bars it holds in
// order, 0 marking a row break.
struct ZRN_ControlBarInfo {
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool operator==(const Rect&) const = default;
    };

    uint32_t id = 0;
    bool visible = true;
    bool docking = false;
    bool floating = false;
    // A dock site or a floating frame's dock bar (it lists bars), and a resizable docking panel.
    bool dockBar = false;
    bool pane = false;
    Rect mruDockPos;
    int32_t mruWidth = 32767;
    uint32_t mruDockId = 0;
    uint32_t mruFloatStyle = 0;
    Point mruFloatPos{INT32_MIN, INT32_MIN};
    Point position;
    Point sizeFloat;
    Point sizeHorz;
    Point sizeVert;
    std::vector<uint32_t> barIds;
};
