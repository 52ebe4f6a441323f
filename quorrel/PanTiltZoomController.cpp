/*
 * Converts a pointer position into pan and tilt speeds and a wheel amount into a zoom target, then
 * sends them to the camera. MoveTo and Zoom both end in Compute, which looks at m_flags to tell a
 * drag from a wheel turn. SetCamera and SetWindowRect must come first, and StartMove before the
 * first MoveTo of a drag; StopMove ends it and resets the point to -1, -1.
 */
#include "PanTiltZoomController.h"
#include <cmath>
#include <cstdlib>
#include <vector>
#include "camera/Camera.h"
#include "camera/CameraAxisState.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "KeyboardState.h"

ZRN_SOURCE_FILE();

namespace {
// Rounded away from zero: floor below zero, ceiling otherwise.
int32_t RoundAway(double value) { return static_cast<int32_t>(value < 0 ? std::floor(value) : std::ceil(value)); }
}  // namespace

ZRN_Status ZRN_PanTiltZoomController::SetCamera(ZRN_Camera* camera) {
    m_camera = camera;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanTiltZoomController::DetachCamera() {
    if (m_camera) StopMove();
    m_camera = nullptr;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanTiltZoomController::SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanTiltZoomController::SetOnScreenMenuMode(bool on) {
    m_onScreenMenu = on;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanTiltZoomController::StartMove() {
    m_flags |= ZRN_FLAG_MOVING;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanTiltZoomController::StopMove() {
    if (m_flags != 0) {
        if (m_camera && !m_onScreenMenu) {
            std::vector<ZRN_Camera::ZRN_stMotionCommand> stops;
            if (ZRN_CameraAxisState* axes = m_camera->GetAxisStates()) {
                for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                                     ZRN_CameraParameters::ZRN_AXIS_ZOOM}) {
                    const int32_t mode = axes[axis].m_mode.load();
                    if (mode != 0 && mode != 1) stops.push_back({axis, 1, 0, 0});
                }
            }
            const ZRN_Status st = m_camera->MoveAxes(stops.data(), static_cast<int32_t>(stops.size()));
            if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
        }
        // Cleared even when MoveAxes fails, so the next StopMove does not try again.
        m_flags = 0;
    }
    m_lastX = -1;
    m_lastY = -1;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanTiltZoomController::MoveTo(int32_t x, int32_t y) {
    m_lastX = x;
    m_lastY = y;
    return Compute(0);
}

ZRN_Status ZRN_PanTiltZoomController::Zoom(int32_t amount) {
    // The wheel flag holds for one Compute only; restoring the flags keeps a drag in progress and
    // leaves no wheel flag for StopMove to act on.
    const int32_t saved = m_flags;
    m_flags |= ZRN_FLAG_WHEEL;
    Compute(amount);
    m_flags = saved;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanTiltZoomController::Compute(int32_t amount) {
    const bool moving = (m_flags & ZRN_FLAG_MOVING) != 0;
    const bool zooming = (m_flags & ZRN_FLAG_WHEEL) != 0 && amount != 0;

    int32_t x = m_lastX, y = m_lastY;
    if (x < m_left)
        x = m_left;
    else if (x >= m_right)
        x = m_right - 1;
    if (y < m_top)
        y = m_top;
    else if (y >= m_bottom)
        y = m_bottom - 1;
    // Distance from the middle of the rectangle: with a width of 200 the middle is 99.5, so x = 99
    // gives -1, x = 100 gives 1 and x = 199 gives 100.
    const int32_t dx = RoundAway((x - m_left) - (m_right - m_left - 1) * 0.5);
    const int32_t dy = RoundAway((y - m_top) - (m_bottom - m_top - 1) * 0.5);

    // With nothing to send, the clamped point is still kept for the pad to draw.
    if ((!moving && !zooming) || !m_camera) {
        m_lastX = x;
        m_lastY = y;
        return ZRN_STATUS_OK;
    }

    // The dead zone is a twentieth of the size on each side of the centre; the rest is scaled up
    // to the edge. For a width of 200, zx is 10, sx 179 and kx about 732, so dx = 10 gives 0, dx =
    // 11 gives 732 and dx = 100 gives 65901.
    const int32_t zx = (m_right - m_left) / 20, zy = (m_bottom - m_top) / 20;
    const int32_t sx = (m_right - m_left) - 2 * zx - 1, sy = (m_bottom - m_top) - 2 * zy - 1;
    const float kx = sx != 0 ? 131070.0f / float(sx) : 0.0f;
    const float ky = sy != 0 ? 131070.0f / float(sy) : 0.0f;

    int32_t pan = 0, tilt = 0;
    if (std::abs(dx) > zx) pan = static_cast<int32_t>(float(dx > 0 ? dx - zx : dx + zx) * kx);
    // Screen y grows downwards, so the sign is turned: a pointer above the centre gives a positive
    // tilt.
    if (std::abs(dy) > zy) tilt = -static_cast<int32_t>(float(dy > 0 ? dy - zy : dy + zy) * ky);

    ZRN_CameraAxisState* axes = m_camera->GetAxisStates();
    int32_t target = 0;
    if (amount != 0 && axes) {
        int32_t digital = 100;
        m_camera->GetMaxDigitalZoom(digital);
        // One notch of 300 becomes 900 when the camera reports a digital zoom limit other than
        // 100.
        const int32_t step = digital != 100 ? 3 * amount : amount;
        ZRN_CameraAxisState& zoom = axes[ZRN_CameraParameters::ZRN_AXIS_ZOOM];
        target = zoom.m_readPosition.load() + step;
        m_camera->ClampZoomMagnification(target);
        // Stored back, so a second notch adds to this target and not to the position before the
        // first.
        zoom.m_readPosition = target;
    }
    // A wheel turn without a drag must not read the stored point as a direction; in menu mode it
    // would navigate the menu.
    if (!moving) pan = tilt = 0;
    if (!zooming) target = 0;

    ZRN_Status st = ZRN_STATUS_OK;
    if (m_onScreenMenu) {
        if (pan > 0)
            st = m_camera->SendOnScreenMenuCommand(1);
        else if (pan < 0)
            st = m_camera->SendOnScreenMenuCommand(0);
        if (tilt > 0)
            st = m_camera->SendOnScreenMenuCommand(2);
        else if (tilt < 0)
            st = m_camera->SendOnScreenMenuCommand(3);
    } else if (axes) {
        const bool unchanged = axes[ZRN_CameraParameters::ZRN_AXIS_PAN].m_speed.load() == pan &&
                               axes[ZRN_CameraParameters::ZRN_AXIS_TILT].m_speed.load() == tilt;
        if (zooming) {
            if (moving)
                st = m_camera->MoveAxesV(3, ZRN_CameraParameters::ZRN_AXIS_PAN, 4, pan, 0,
                                         ZRN_CameraParameters::ZRN_AXIS_TILT, 4, tilt, 0,
                                         ZRN_CameraParameters::ZRN_AXIS_ZOOM, 3, 127, target);
            const ZRN_Status zst = m_camera->MoveAxesV(1, ZRN_CameraParameters::ZRN_AXIS_ZOOM, 3, 127, target);
            if (st == ZRN_STATUS_OK) st = zst;
        } else if (!unchanged || ZRN_KeyboardState::IsControlDown()) {
            st = m_camera->MoveAxesV(2, ZRN_CameraParameters::ZRN_AXIS_PAN, 4, pan, 0,
                                     ZRN_CameraParameters::ZRN_AXIS_TILT, 4, tilt, 0);
        }
    }
    // A failed command does not end the drag: the point is stored and the call still returns OK.
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    m_lastX = x;
    m_lastY = y;
    return ZRN_STATUS_OK;
}
