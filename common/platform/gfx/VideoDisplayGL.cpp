/*
 * Creates and deletes GL video devices for windows. Open must succeed before CreateDevice is
 * accepted; the display keeps only an open flag and no list of its devices, so each caller has to
 * release its own.
 */
#include "platform/gfx/VideoDisplayGL.h"
#include <QGuiApplication>
#include <new>
#include "core/LogSite.h"
#include "platform/gfx/VideoDeviceGL.h"

ZRN_SOURCE_FILE();

ZRN_VideoDisplayGL::~ZRN_VideoDisplayGL() { Close(); }

ZRN_Status ZRN_VideoDisplayGL::Open() {
    if (m_open) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // A plain QCoreApplication, or none at all, fails this cast.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to open the OpenGL display: the program has no graphical user interface.");
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    m_open = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDisplayGL::Close() {
    m_open = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDisplayGL::CreateDevice(void* window, ZRN_VideoDevice*& device) {
    device = nullptr;
    if (!m_open) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_VideoDeviceGL* made = new (std::nothrow) ZRN_VideoDeviceGL();
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = made->Create(window, this);
    if (st != ZRN_STATUS_OK) {
        // The device is handed out only after Create succeeds; on failure the caller's pointer
        // stays null and Create's status is passed on.
        delete made;
        return ZRN_FAIL(st);
    }
    device = made;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDisplayGL::ReleaseDevice(ZRN_VideoDevice*& device) {
    if (!device) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    delete device;
    device = nullptr;
    return ZRN_STATUS_OK;
}
