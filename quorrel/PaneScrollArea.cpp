#include "PaneScrollArea.h"
#include <QCoreApplication>
#include <QEvent>
#include <QShowEvent>
#include <algorithm>

ZRN_PaneScrollArea::ZRN_PaneScrollArea(QWidget* parent) : QScrollArea(parent) {
    // No edge of its own, no tab stop: the pane looks and takes the keyboard as the host alone.
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
}

QSize ZRN_PaneScrollArea::GetScrollingSize() const { return QScrollArea::minimumSizeHint(); }

void ZRN_PaneScrollArea::SetMostLeast(const QSize& most) {
    const QSize scrolling = GetScrollingSize();
    const QSize kept(most.width() < 0 ? -1 : std::max(most.width(), scrolling.width()),
                     most.height() < 0 ? -1 : std::max(most.height(), scrolling.height()));
    if (kept == m_most) return;
    m_most = kept;
    updateGeometry();
}

QSize ZRN_PaneScrollArea::sizeHint() const {
    const QWidget* host = widget();
    if (!host) return QScrollArea::sizeHint();
    // Where the frame has the room, the pane shows its panels whole.
    const QSize least = host->minimumSizeHint();
    return least.isValid() ? host->sizeHint().expandedTo(least) : host->sizeHint();
}

QSize ZRN_PaneScrollArea::minimumSizeHint() const {
    const QWidget* host = widget();
    QSize least = host ? host->minimumSizeHint() : QSize();
    if (!least.isValid()) return GetScrollingSize();
    if (m_most.width() >= 0) least.setWidth(std::min(least.width(), m_most.width()));
    if (m_most.height() >= 0) least.setHeight(std::min(least.height(), m_most.height()));
    return least;
}

bool ZRN_PaneScrollArea::viewportEvent(QEvent* event) {
    // The host's sizes changed (it asks its parent, the viewport, to lay it out again): the dock
    // area reads this area's sizes again, and the host gets its new least size or the room.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    return QScrollArea::viewportEvent(event);
}

void ZRN_PaneScrollArea::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // What changed in the host while the pane was hidden reached no one.
    updateGeometry();
}
