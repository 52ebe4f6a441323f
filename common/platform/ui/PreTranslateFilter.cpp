/*
 * Offers key and mouse-button events sent to widgets to the targets around the receiver before Qt
 * delivers them. eventFilter walks from the receiver up its parent chain, and the first target
 * that answers true keeps the event from delivery. The last event offered is remembered, so that
 * its propagation to a parent brings no second offer.
 */
#include "platform/ui/PreTranslateFilter.h"
#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QWidget>
#include "platform/ui/PreTranslateTarget.h"

bool ZRN_PreTranslateFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            break;
        default:
            return false;
    }
    if (!watched->isWidgetType()) return false;
    // The same event passed on to a parent of the widget that had it: offered already.
    const quint64 timestamp = event->isInputEvent() ? static_cast<QInputEvent*>(event)->timestamp() : 0;
    // The address alone does not identify an event, as a later one may reuse it, so type,
    // timestamp and a living receiver must agree too.
    if (event == m_lastEvent && event->type() == m_lastType && timestamp == m_lastTimestamp && m_lastReceiver) {
        bool ancestor = false;
        for (QObject* o = m_lastReceiver->parent(); o && !ancestor; o = o->parent()) ancestor = o == watched;
        // Follows the event upwards, so the next hop is measured from here.
        m_lastReceiver = watched;
        if (ancestor) return false;
    }
    m_lastEvent = event;
    m_lastType = event->type();
    m_lastTimestamp = timestamp;
    m_lastReceiver = watched;
    for (QObject* o = watched; o; o = o->parent()) {
        if (!o->isWidgetType()) break;
        if (auto* target = dynamic_cast<ZRN_PreTranslateTarget*>(o))
            if (target->PreTranslateMessage(watched, event)) return true;
    }
    return false;
}

void ZRN_PreTranslateTarget::EnsureFilter() {
    QCoreApplication* app = QCoreApplication::instance();
    static const QString name = QStringLiteral("zrnPreTranslateFilter");
    // The object name marks the filter as installed, so repeated calls add no second one.
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new ZRN_PreTranslateFilter(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}
