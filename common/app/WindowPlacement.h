#pragma once
#include <QRect>
#include <cstdint>
#include <vector>

class QWidget;

// Window placement across runs: the normal-position rectangle and the show state of a top-level
// window, and the clipping of a rectangle to the monitors present. Rectangles are in screen
// coordinates (Qt's geometry of the window's client area).
struct ZRN_WindowPlacement {
    enum : int32_t {
        ZRN_SHOW_NORMAL = 1,
        ZRN_SHOW_MINIMIZED = 2,
        ZRN_SHOW_MAXIMIZED = 3,
        ZRN_SHOW_SHOW = 5,
    };
    int32_t showCmd = ZRN_SHOW_NORMAL;
    QRect normalPosition;
};

// One monitor: its whole rectangle and its work area (without panels and docks).
struct ZRN_MonitorArea {
    QRect monitor;
    QRect work;
};

// Flags of ClipOrCenterRectToMonitor.
enum : uint32_t {
    ZRN_MONITOR_CENTER = 1,    // centre the rectangle on the area (otherwise clip it to the area)
    ZRN_MONITOR_WORKAREA = 2,  // the monitor's work area (otherwise the whole monitor)
    ZRN_MONITOR_WORKSPACE = 4, // the rectangle is relative to the work area
};

// The monitors of the screens Qt knows (geometry and available geometry).
std::vector<ZRN_MonitorArea> GetMonitorAreas();
// The index of the monitor nearest to a rectangle: the one it overlaps most, else the closest;
// -1 for an empty list.
int FindNearestMonitor(const QRect& rect, const std::vector<ZRN_MonitorArea>& monitors);
// Clips or centres the rectangle on the monitor nearest to it; a rectangle larger than the area
// keeps its top-left corner on the area and is cut at the right and bottom edges.
void ClipOrCenterRectToMonitor(QRect& rect, uint32_t flags, const std::vector<ZRN_MonitorArea>& monitors);
void ClipOrCenterRectToMonitor(QRect& rect, uint32_t flags);
// The placement of a top-level window. A normal window gives its current geometry, so a window
// that the window manager snapped to screen edges is kept with the snapped geometry; a
// maximised or minimised one gives the geometry it returns to.
void GetWindowPlacementSnapped(const QWidget* window, ZRN_WindowPlacement& placement);
