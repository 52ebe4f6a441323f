/*
 * Chooses a monitor for a rectangle, fits the rectangle to it, and reads a window's state and
 * normal geometry. The functions that take a monitor list work on plain rectangles alone, while
 * the two-argument ClipOrCenterRectToMonitor feeds them the screens Qt reports at that moment.
 * Clipping starts with FindNearestMonitor, so a rectangle from a monitor that is gone lands on the
 * closest one left. Nothing is kept between calls.
 */
#include "app/WindowPlacement.h"
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <climits>

std::vector<ZRN_MonitorArea> GetMonitorAreas() {
    std::vector<ZRN_MonitorArea> areas;
    for (QScreen* screen : QGuiApplication::screens()) areas.push_back({screen->geometry(), screen->availableGeometry()});
    return areas;
}

int FindNearestMonitor(const QRect& rect, const std::vector<ZRN_MonitorArea>& monitors) {
    int best = -1;
    int64_t bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const QRect overlap = monitors[i].monitor.intersected(rect);
        // Widened before the multiplication, so that large rectangles do not overflow int. On
        // equal overlaps the earlier monitor wins, because only a larger area replaces it.
        const int64_t area = static_cast<int64_t>(overlap.width()) * overlap.height();
        if (!overlap.isEmpty() && area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) return best;
    // No overlap: the monitor with the smallest distance between the two rectangles.
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const QRect& m = monitors[i].monitor;
        // The horizontal gap, 0 when the spans touch or overlap. For a monitor from 0 to 1920 and
        // a rectangle starting at 2000, dx is 2000 - 1920 = 80. Left plus width is used because
        // QRect::right() is one less than the exclusive edge.
        const int64_t dx = std::max<int64_t>({0, int64_t(m.left()) - (int64_t(rect.left()) + rect.width()),
                                              int64_t(rect.left()) - (int64_t(m.left()) + m.width())});
        const int64_t dy = std::max<int64_t>({0, int64_t(m.top()) - (int64_t(rect.top()) + rect.height()),
                                              int64_t(rect.top()) - (int64_t(m.top()) + m.height())});
        const int64_t distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void ClipOrCenterRectToMonitor(QRect& rect, uint32_t flags, const std::vector<ZRN_MonitorArea>& monitors) {
    const int index = FindNearestMonitor(rect, monitors);
    // Without monitors the rectangle stays as it was.
    if (index < 0) return;
    const QRect& monitor = monitors[static_cast<size_t>(index)].monitor;
    const QRect& work = monitors[static_cast<size_t>(index)].work;
    // Edges as left, top and the exclusive right and bottom.
    const int w = rect.width(), h = rect.height();
    int left = rect.left(), top = rect.top();
    // Work-area coordinates become screen coordinates for the calculation and are turned back at
    // the end. With a 40 pixel panel at the top of a monitor at 0, a top of 10 becomes 50 here and
    // loses the 40 again below.
    if (flags & ZRN_MONITOR_WORKSPACE) {
        left += work.left() - monitor.left();
        top += work.top() - monitor.top();
    }
    const QRect& area = (flags & ZRN_MONITOR_WORKAREA) ? work : monitor;
    const int aLeft = area.left(), aTop = area.top();
    const int aRight = area.left() + area.width(), aBottom = area.top() + area.height();
    int right, bottom;
    if (flags & ZRN_MONITOR_CENTER) {
        // Centring keeps the size: 800 on an area 1920 wide starts 560 from its left edge.
        left = aLeft + (area.width() - w) / 2;
        top = aTop + (area.height() - h) / 2;
        right = left + w;
        bottom = top + h;
    } else {
        // The inner min moves the rectangle back from the far edge, the outer max has the last
        // word at the near one. On an area from 0 to 1920, width 800 at 1500 moves to 1120; width
        // 2500 at 100 gives -580, then 0, and its right edge is cut to 1920.
        left = std::max(aLeft, std::min(aRight - w, left));
        top = std::max(aTop, std::min(aBottom - h, top));
        right = std::min(aRight, left + w);
        bottom = std::min(aBottom, top + h);
    }
    if (flags & ZRN_MONITOR_WORKSPACE) {
        const int dx = monitor.left() - work.left(), dy = monitor.top() - work.top();
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    rect = QRect(left, top, right - left, bottom - top);
}

void ClipOrCenterRectToMonitor(QRect& rect, uint32_t flags) { ClipOrCenterRectToMonitor(rect, flags, GetMonitorAreas()); }

void GetWindowPlacementSnapped(const QWidget* window, ZRN_WindowPlacement& placement) {
    placement = ZRN_WindowPlacement{};
    if (!window) return;
    const Qt::WindowStates state = window->windowState();
    // Minimised is tested first, so a window that carries both the minimised and the maximised
    // flag counts as minimised.
    if (state & Qt::WindowMinimized) placement.showCmd = ZRN_WindowPlacement::ZRN_SHOW_MINIMIZED;
    else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) placement.showCmd = ZRN_WindowPlacement::ZRN_SHOW_MAXIMIZED;
    // Qt keeps the geometry a window returns to when it leaves the maximised or minimised state;
    // a normal window's is its current one, snapped or not.
    placement.normalPosition = window->normalGeometry();
    // Falls back to the current geometry when Qt has no normal geometry to give.
    if (placement.normalPosition.isEmpty()) placement.normalPosition = window->geometry();
}
