#pragma once
#include <QString>

// How the display program reaches the controller on the session bus: its well-known name, object,
// interface and the named errors of its calls, and the time-out of every call (the first one may
// start the controller).
// TODO(merge): the controller's shared automation header in common/app holds the same names; this
// header then includes it in place of the literals.
struct ZRN_ControllerBus {
    static inline const QString SERVICE = QStringLiteral("ZOV.Quorrel.v27");
    static inline const QString PATH = QStringLiteral("/ZOV/Quorrel");
    static inline const QString INTERFACE = QStringLiteral("ZOV.IQuorrel");
    static inline const QString ERROR_BUSY = QStringLiteral("ZOV.Quorrel.Error.Busy");
    static inline const QString ERROR_INVALID_ARGS = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    static inline const QString ERROR_FAILED = QStringLiteral("org.freedesktop.DBus.Error.Failed");
    static inline const QString ERROR_SERVICE_UNKNOWN = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
    static constexpr int CALL_TIMEOUT_MS = 30000;
};
