#pragma once
#include "platform/gfx/VideoDisplay.h"

// The OpenGL display: open while the program has a GUI application, it makes OpenGL devices for
// video windows.
class ZRN_VideoDisplayGL : public ZRN_VideoDisplay {
public:
    ZRN_VideoDisplayGL() = default;
    ~ZRN_VideoDisplayGL() override;

    // ZRN_STATUS_INVALID_CALL when open; ZRN_STATUS_OPERATION_FAILED, logged, without a GUI
    // application.
    ZRN_Status Open() override;
    ZRN_Status Close() override;
    // A ZRN_VideoDeviceGL for the window (a QWindow of OpenGL surface type); its creation's status
    // when that fails. ZRN_STATUS_INVALID_CALL while closed.
    ZRN_Status CreateDevice(void* window, ZRN_VideoDevice*& device) override;
    ZRN_Status ReleaseDevice(ZRN_VideoDevice*& device) override;

    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
};
