#pragma once
#include <QDBusConnection>
#include <QString>
#include "app/QuorrelAutomation.h"

// How the display program reaches the controller on the session bus: the controller's shared
// contract (name, object, interface, named errors) as Qt texts, the bus's own error for a name
// that nobody owns and no activation file provides, and the time-out of every call (the first one
// may start the controller).
struct ZRN_ControllerBus {
    static inline const QString SERVICE = QString::fromLatin1(ZRN_QUORREL_BUS_NAME);
    static inline const QString PATH = QString::fromLatin1(ZRN_QUORREL_OBJECT_PATH);
    static inline const QString INTERFACE = QString::fromLatin1(ZRN_QUORREL_INTERFACE);
    static inline const QString SELECT_DEVICE = QString::fromLatin1(ZRN_QUORREL_METHOD_SELECT_DEVICE);
    static inline const QString ACTIVATE_WINDOW = QString::fromLatin1(ZRN_QUORREL_METHOD_ACTIVATE_WINDOW);
    static inline const QString ERROR_BUSY = QString::fromLatin1(ZRN_QUORREL_ERROR_BUSY);
    static inline const QString ERROR_INVALID_ARGS = QString::fromLatin1(ZRN_QUORREL_ERROR_INVALID_ARGS);
    static inline const QString ERROR_FAILED = QString::fromLatin1(ZRN_QUORREL_ERROR_FAILED);
    static inline const QString ERROR_SERVICE_UNKNOWN = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
    static constexpr int CALL_TIMEOUT_MS = 30000;

    // The bus the calls go to: the session bus, or a connection made by that name (a test's own
    // bus daemon).
    static QDBusConnection Connection() {
        const QString& name = ConnectionName();
        return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
    }
    static void UseConnection(const QString& name) { ConnectionName() = name; }

private:
    static QString& ConnectionName() {
        static QString name;
        return name;
    }
};
