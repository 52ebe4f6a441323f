/*
 * Sets up the child window for OpenGL and turns expose events and update requests into host
 * repaints, so that drawing happens in the host's paint.
 */
#include "platform/gfx/VideoSurfaceWindow.h"
#include <QExposeEvent>
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoHostWindow.h"

ZRN_VideoSurfaceWindow::ZRN_VideoSurfaceWindow(QWindow* parent, ZRN_VideoHostWindow* host)
    : QWindow(parent), m_host(host) {
    setSurfaceType(QSurface::OpenGLSurface);
    // Has to precede the host's create() call: a format set later does not change an existing
    // native window.
    setFormat(ZRN_VideoDeviceGL::GetSurfaceFormat());
    setFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

void ZRN_VideoSurfaceWindow::exposeEvent(QExposeEvent*) {
    if (isExposed()) m_host->Invalidate(nullptr);
}

bool ZRN_VideoSurfaceWindow::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        m_host->Invalidate(nullptr);
        return true;
    }
    return QWindow::event(event);
}
