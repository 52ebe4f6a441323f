/*
 * Finds the screen a rectangle belongs to and fits the rectangle into that screen's work area. The
 * public functions share one ranking of the screens, done afresh on each call. With no screen, the
 * two lookups give an empty rectangle and the fitting returns its input unchanged.
 */
#include "display/MonitorPlacement.h"
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <climits>

namespace {
QScreen* Nearest(const QRect& rect) {
    QScreen* best = nullptr;
    int64_t bestDistance = INT64_MAX;
    const QPoint centre = rect.center();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        if (g.intersects(rect)) {
            const QRect common = g.intersected(rect);
            // Overlaps are stored negated, so 100 by 50 scores -5000 and beats a screen not
            // touched, whose squared distance is never below zero.
            const int64_t overlap = int64_t(common.width()) * common.height();
            // Overlap wins over distance: the larger overlap is nearer.
            if (-overlap < bestDistance) {
                bestDistance = -overlap;
                best = screen;
            }
            continue;
        }
        // Zero while the centre lies within the screen's span; for columns 0 to 1919, a centre at
        // 2000 gives 81.
        const int dx = std::max({g.left() - centre.x(), 0, centre.x() - g.right()});
        const int dy = std::max({g.top() - centre.y(), 0, centre.y() - g.bottom()});
        const int64_t distance = int64_t(dx) * dx + int64_t(dy) * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = screen;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}
}  // namespace

QRect ZRN_MonitorPlacement::NearestWorkArea(const QRect& rect) {
    QScreen* screen = Nearest(rect);
    return screen ? screen->availableGeometry() : QRect();
}

QRect ZRN_MonitorPlacement::NearestScreen(const QRect& rect) {
    QScreen* screen = Nearest(rect);
    return screen ? screen->geometry() : QRect();
}

QRect ZRN_MonitorPlacement::ClipOrCenterToWorkArea(const QRect& rect) {
    const QRect area = NearestWorkArea(rect);
    if (area.isEmpty()) return rect;
    QRect r = rect;
    // One oversized side recentres both: 3000x500 in a 1920x1040 area becomes 1920x500 in the
    // middle.
    if (r.width() > area.width() || r.height() > area.height()) {
        r.setSize(QSize(std::min(r.width(), area.width()), std::min(r.height(), area.height())));
        r.moveCenter(area.center());
        return r.intersected(area);
    }
    // The rectangle fits here, so no move pushes the opposite edge out.
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    return r;
}
