#pragma once
#include <cstdint>
#include "core/Status.h"

class ZRN_Camera;

// The mouse as a joystick for a camera: the distance of the pointer from the centre of a control
// rectangle gives signed pan and tilt speeds with a dead zone around the centre, wheel turns give
// an absolute zoom target, and the result goes to the camera as motion commands. In on-screen-menu
// mode the same gestures become menu navigation commands. Main thread only.
class ZRN_PanTiltZoomController {
public:
    ZRN_PanTiltZoomController() = default;
    virtual ~ZRN_PanTiltZoomController() = default;
    ZRN_PanTiltZoomController(const ZRN_PanTiltZoomController&) = delete;
    ZRN_PanTiltZoomController& operator=(const ZRN_PanTiltZoomController&) = delete;

    // Stores the camera; the old one is not stopped (callers detach first).
    ZRN_Status SetCamera(ZRN_Camera* camera);
    // Stops a running move, then forgets the camera.
    ZRN_Status DetachCamera();
    ZRN_Status SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ZRN_Status SetOnScreenMenuMode(bool on);
    // The button went down.
    ZRN_Status StartMove();
    // The button went up, the capture was lost or the window hidden: stops the axes still moving.
    ZRN_Status StopMove();
    ZRN_Status MoveTo(int32_t x, int32_t y);
    // A wheel turn: (delta / 120) x 300, so one notch is 300.
    ZRN_Status Zoom(int32_t amount);

    ZRN_Camera* GetCamera() const { return m_camera; }
    int32_t GetLastX() const { return m_lastX; }
    int32_t GetLastY() const { return m_lastY; }
    bool IsOnScreenMenuMode() const { return m_onScreenMenu; }

private:
    enum : int32_t { ZRN_FLAG_MOVING = 1, ZRN_FLAG_WHEEL = 2 };
    ZRN_Status Compute(int32_t amount);

    ZRN_Camera* m_camera = nullptr;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
    int32_t m_lastX = -1;
    int32_t m_lastY = -1;
    bool m_onScreenMenu = false;
    int32_t m_flags = 0;
};
