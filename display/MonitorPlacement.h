#pragma once
#include <QRect>

// Keeps window rectangles on the screens there are: a rectangle is clipped into (or, when it does
// not fit, centred on) the work area of the screen nearest to it, so a place remembered on a
// screen that is gone comes back onto one.
class ZRN_MonitorPlacement {
public:
    // The nearest screen's available geometry (the primary screen's for a rectangle far off every
    // screen); an empty rectangle without any screen.
    static QRect NearestWorkArea(const QRect& rect);
    // The whole geometry of the screen nearest to the rectangle.
    static QRect NearestScreen(const QRect& rect);
    // Inside the work area of the nearest screen: moved in when it fits, else centred and cut to it.
    static QRect ClipOrCenterToWorkArea(const QRect& rect);
};
