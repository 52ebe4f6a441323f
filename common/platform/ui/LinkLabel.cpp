#include "platform/ui/LinkLabel.h"
#include <QFocusEvent>

void ZRN_LinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    const bool forward = event->reason() == Qt::TabFocusReason;
    if (!forward && event->reason() != Qt::BacktabFocusReason) return;
    // A label shows a link only in its rich text; without one there is nothing to select here.
    if (!text().contains(QLatin1String("<a"), Qt::CaseInsensitive)) return;
    // The label's own step to its next (or previous) link: from the label itself, the first (last).
    QLabel::focusNextPrevChild(forward);
}
