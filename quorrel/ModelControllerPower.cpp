// The power block of a transfer to the device: inhibitors of the login manager on the system bus
// and of the screen saver on the session bus.
#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <cstdlib>
#include "ModelController.h"
#include "core/LogSite.h"
#include "core/StringTable.h"

ZRN_SOURCE_FILE();

namespace {

const char* const kWho = "ZOV Quorrel";
// This is the reason given for the sleep and screen saver inhibitors, and the stand-by text for
// the shutdown one when its string is not found.
const char* const kWhy = "A file transfer is in-progress.";

// A connection to the bus at the address in the variable (the system bus at its usual place when
// the variable is unset). Made afresh for each address, so that a bus started later is found.
QDBusConnection Bus(bool system) {
    const char* variable = system ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS";
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset.
    QString address = value && *value ? QString::fromUtf8(value) : QString();
    if (address.isEmpty()) {
        // Nothing here connects under this name, so the caller gets a connection that is not
        // connected and takes its usual no-bus path.
        if (!system) return QDBusConnection(QStringLiteral("zrn-none"));
        address = QStringLiteral("unix:path=/run/dbus/system_bus_socket");
    }
    // The address is part of the name: the same address finds its open connection again, while a
    // changed one gets a connection of its own.
    const QString name = QStringLiteral("zrn-power-") + address;
    QDBusConnection existing(name);
    if (existing.isConnected()) return existing;
    // Qt hands back an existing connection of the same name, even a dead one, so the old entry
    // must go before a new connection can be made.
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(address, name);
}

// An inhibitor of the login manager: its descriptor, -1 when none was had.
int LogindInhibit(const QString& what, const QString& why) {
    QDBusConnection bus = Bus(true);
    if (!bus.isConnected()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Power - No system bus; %S is not held", what.toStdWString().c_str());
        return -1;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("Inhibit"));
    // In "block" mode the login manager holds the action off until the descriptor is closed, where
    // "delay" would only postpone it for a short time.
    call << what << QString::fromUtf8(kWho) << why << QStringLiteral("block");
    // The calling thread waits up to 5000 ms for the answer. BeginPowerBlock makes three such
    // calls, so services that hang can hold it up for 15 seconds.
    QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid() || !reply.value().isValid()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Power - The login manager did not take the %S inhibitor: %S",
                what.toStdWString().c_str(), reply.error().message().toStdWString().c_str());
        return -1;
    }
    // The reply closes its own descriptor when it is destroyed, which would end the inhibitor at
    // once. The duplicate keeps it alive and belongs to the caller, who must close it.
    return ::dup(reply.value().fileDescriptor());
}

}  // namespace

void ZRN_ModelController::BeginPowerBlock() {
    KeepSystemAwake();
    KeepDisplayOn();
    // The window doubles as the mark that the shutdown block is held, so it must not be null; the
    // controller's own address serves when no main window is set.
    SetShutdownBlock(m_mainWindow ? m_mainWindow : this, ZRN_IDS(549));
}

void ZRN_ModelController::EndPowerBlock() {
    ReleaseSystemAwake();
    ReleaseDisplayOn();
    // Unlike the two releases above, ReleaseShutdownBlock counts a call with nothing held as an
    // error, hence the test.
    if (m_shutdownWindow) ReleaseShutdownBlock();
}

ZRN_Status ZRN_ModelController::KeepSystemAwake() {
    // A second call must not ask again: it would overwrite m_sleepFd, and the first descriptor
    // could no longer be closed.
    if (m_held & ZRN_HELD_SYSTEM) return ZRN_STATUS_OK;
    const int fd = LogindInhibit(QStringLiteral("sleep:idle"), QString::fromUtf8(kWhy));
    if (fd < 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    m_sleepFd = fd;
    m_held |= ZRN_HELD_SYSTEM;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::KeepDisplayOn() {
    if (m_held & ZRN_HELD_DISPLAY) return ZRN_STATUS_OK;
    QDBusConnection bus = Bus(false);
    if (!bus.isConnected()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Power - No session bus; the display may turn off");
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("Inhibit"));
    call << QString::fromUtf8(kWho) << QString::fromUtf8(kWhy);
    QDBusReply<uint> reply = bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Power - The screen saver did not take the inhibitor: %S",
                reply.error().message().toStdWString().c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // UnInhibit needs this cookie. Whether the display is held is told by the flag and not by the
    // cookie's value.
    m_screenSaverCookie = reply.value();
    m_held |= ZRN_HELD_DISPLAY;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::ReleaseSystemAwake() {
    if (!(m_held & ZRN_HELD_SYSTEM)) return ZRN_STATUS_OK;
    // The flag and the member are cleared before the close, so that a failed close is not repeated
    // on a number that may by then belong to another file.
    m_held &= ~ZRN_HELD_SYSTEM;
    const int fd = m_sleepFd;
    m_sleepFd = -1;
    if (::close(fd) != 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::ReleaseDisplayOn() {
    if (!(m_held & ZRN_HELD_DISPLAY)) return ZRN_STATUS_OK;
    m_held &= ~ZRN_HELD_DISPLAY;
    QDBusConnection bus = Bus(false);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("UnInhibit"));
    call << m_screenSaverCookie;
    m_screenSaverCookie = 0;
    // If the session bus has gone, Qt answers with an error message too, so that case ends in the
    // branch below. The flag is already cleared, and the release is not tried again.
    QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Power - The screen saver refused to let go: %S",
                reply.errorMessage().toStdWString().c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::SetShutdownBlock(void* window, int32_t stringId) {
    if (m_shutdownWindow) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const ZRN_StringTable* table = ZRN_StringTable::GetInstalled();
    const std::wstring* text = table ? table->Find(stringId) : nullptr;
    // The login manager gets only the text; the window is not sent and is merely remembered below
    // as the held mark.
    const int fd = LogindInhibit(QStringLiteral("shutdown"),
                                 text ? QString::fromStdWString(*text) : QString::fromUtf8(kWhy));
    if (fd < 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    m_shutdownFd = fd;
    m_shutdownWindow = window;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::ReleaseShutdownBlock() {
    if (!m_shutdownWindow) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // The mark is cleared first, so that a new block can be set even if the close fails.
    m_shutdownWindow = nullptr;
    const int fd = m_shutdownFd;
    m_shutdownFd = -1;
    if (fd >= 0 && ::close(fd) != 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}
