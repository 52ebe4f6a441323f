/*
 * Sends numbered messages and deferred functions through Qt's event queue, and recognises a
 * message on arrival by its event type.
 */
#include "platform/ui/PrivateMessage.h"
#include <QCoreApplication>
#include <QMetaObject>

QEvent::Type ZRN_PrivateMessage::Type() {
    // User + 2 is only a wish: Qt gives another number when it is taken, so compare with Type().
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + 2));
    return type;
}

void ZRN_PrivateMessage::Post(QObject* receiver, uint32_t message, intptr_t wParam, intptr_t lParam) {
    // Qt owns the posted event from here and deletes it.
    if (receiver) QCoreApplication::postEvent(receiver, new ZRN_PrivateMessage(message, wParam, lParam));
}

const ZRN_PrivateMessage* ZRN_PrivateMessage::From(const QEvent* event) {
    return event && event->type() == Type() ? static_cast<const ZRN_PrivateMessage*>(event) : nullptr;
}

void ZRN_PrivateMessage::RunLater(QObject* receiver, std::function<void()> function) {
    if (!receiver || !function) return;
    QMetaObject::invokeMethod(receiver, std::move(function), Qt::QueuedConnection);
}
