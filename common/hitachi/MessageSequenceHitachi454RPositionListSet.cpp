/*
 * Turns a list of axis commands into camera requests that go out one after another. ReadCommands
 * sorts the whole list into m_axes before anything is sent, so a bad group stops the list with no
 * request out. Step 2 goes through the axes in index order, with m_cursor keeping the place
 * between calls, and sends the key presses that KeyRequest makes. Step 6 then starts a zoom to a
 * magnification as a child, and step 8 logs a focus target. RunStep returns when a child has been
 * issued and continues from m_step in the next call.
 */
#include "hitachi/MessageSequenceHitachi454RPositionListSet.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

namespace {

// These values index m_axes and so set the order of the key requests. Entries 5 and 6 exist too
// but have no name here: a command for them is accepted and sends nothing.
enum : int32_t {
    AXIS_PAN = 0,
    AXIS_TILT = 1,
    AXIS_ZOOM = 2,
    AXIS_FOCUS = 3,
    AXIS_IRIS = 4,
};
// Mode 0 has no name: it is what an untouched entry holds and means no command for the axis. Mode
// 5 passes the range test as well but matches no branch, so it sends nothing either.
enum : int32_t {
    MODE_STOP = 1,
    MODE_RELATIVE = 2,
    MODE_ABSOLUTE = 3,
    MODE_SPEED = 4,
    MODE_LAST = 5,
};

}  // namespace

ZRN_MessageSequenceHitachi454RPositionListSet::ZRN_MessageSequenceHitachi454RPositionListSet() = default;

ZRN_MessageSequenceHitachi454RPositionListSet::~ZRN_MessageSequenceHitachi454RPositionListSet() = default;

// Clears the entries and flags, then fills m_axes from groups of four arguments in the order axis,
// mode, speed, position. An empty list is valid and leaves the axes without a command.
ZRN_Status ZRN_MessageSequenceHitachi454RPositionListSet::ReadCommands() {
    for (Axis& a : m_axes) a = {0, 0, 0};
    m_refused = ZRN_STATUS_OK;
    m_zoomSent = false;
    uint32_t count = 0;
    ZRN_Status st = GetArgCount(count);
    if (st != ZRN_STATUS_OK) return st;
    // A count of 8 gives groups at 0 and 4. A count of 6 makes the second group ask for arguments
    // 6 and 7 as well, and a bad status from there ends the reading.
    for (uint32_t i = 0; i < count; i += 4) {
        uint32_t values[4] = {};
        for (uint32_t k = 0; k < 4; ++k) {
            st = GetArgUint(i + k, values[k]);
            if (st != ZRN_STATUS_OK) return st;
        }
        // Compared as unsigned, so a negative axis or mode becomes a huge number and is refused
        // too.
        if (values[0] >= static_cast<uint32_t>(AXIS_COUNT) || values[1] > static_cast<uint32_t>(MODE_LAST)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"PositionListSet - Axis %u with mode %u is not a command", values[0], values[1]);
            return ZRN_STATUS_INVALID_PARAMETER;
        }
        // A second group for the same axis replaces the first. Speed and position become signed
        // here: 0xFFFFFFFF turns into -1.
        m_axes[values[0]] = {static_cast<int32_t>(values[1]), static_cast<int32_t>(values[2]),
                             static_cast<int32_t>(values[3])};
    }
    m_cursor = 0;
    return ZRN_STATUS_OK;
}

// Success with a null child means there is nothing to send, and the caller then goes on to the
// next axis. Only zoom and focus get a request.
ZRN_Status ZRN_MessageSequenceHitachi454RPositionListSet::KeyRequest(int32_t axis, ZRN_Message*& child) {
    child = nullptr;
    const Axis& a = m_axes[axis];
    const bool zoom = axis == AXIS_ZOOM;
    const bool focus = axis == AXIS_FOCUS;
    if (a.m_mode == MODE_STOP) {
        if (zoom) return WriteByte(KEY, KEY_RELEASED, L"<ZoomStop>", child);
        if (focus) return WriteByte(KEY, KEY_RELEASED, L"<FocusStop>", child);
        if (axis == AXIS_PAN) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Pan Stop command");
        if (axis == AXIS_TILT) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Tilt Stop command");
        if (axis == AXIS_IRIS) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Iris Stop command");
        return ZRN_STATUS_OK;
    }
    // Relative and absolute moves are no key presses; steps 4, 6 and 8 of RunStep deal with them.
    if (a.m_mode != MODE_SPEED) return ZRN_STATUS_OK;
    if (zoom) {
        // Only the sign of the speed counts: 1 and 50 press the same key, and 0 releases it.
        if (a.m_speed >= 1) return WriteByte(KEY, KEY_ZOOM_TELE, L"<ZoomTele>", child);
        if (a.m_speed < 0) return WriteByte(KEY, KEY_ZOOM_WIDE, L"<ZoomWide>", child);
        return WriteByte(KEY, KEY_RELEASED, L"<ZoomNone>", child);
    }
    if (focus) {
        if (a.m_speed >= 1) return WriteByte(KEY, KEY_FOCUS_FAR, L"<FocusFar>", child);
        if (a.m_speed < 0) return WriteByte(KEY, KEY_FOCUS_NEAR, L"<FocusNear>", child);
        return WriteByte(KEY, KEY_RELEASED, L"<FocusNone>", child);
    }
    if (axis == AXIS_PAN) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Pan Speed command");
    if (axis == AXIS_TILT) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Tilt Speed command");
    if (axis == AXIS_IRIS) {
        if (a.m_speed >= 1) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Iris Close command");
        else if (a.m_speed < 0) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Iris Open command");
        else ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Iris Stop command");
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceHitachi454RPositionListSet::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!camera || !params) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run PositionListSet step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = ReadCommands();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            // The first entry comes straight from step 1 with no request out. The flag keeps the
            // status test for the entries that follow a request.
            case 2:
                // Back from a key request: it must have been taken.
                if (m_keyRequestOut) {
                    m_keyRequestOut = false;
                    st = GetStatus();
                    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                }
                while (m_cursor < AXIS_COUNT) {
                    // Advanced before the request is made, so that the next call goes on with the
                    // following axis instead of sending this one again.
                    const int32_t axis = m_cursor++;
                    st = KeyRequest(axis, child);
                    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                    if (child) {
                        m_keyRequestOut = true;
                        m_step = 1;  // back here when the request has finished
                        return Issue(ZRN_SITE, ZRN_STATUS_OK, child);
                    }
                }
                // The loop adds one, so step 4 follows.
                m_step = 3;
                break;
            case 4: {
                const Axis& pan = m_axes[AXIS_PAN];
                const Axis& tilt = m_axes[AXIS_TILT];
                if (pan.m_mode == MODE_RELATIVE) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Pan Delta command");
                if (pan.m_mode == MODE_ABSOLUTE) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Pan Absolute command");
                if (tilt.m_mode == MODE_RELATIVE) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Tilt Delta command");
                if (tilt.m_mode == MODE_ABSOLUTE) ZRN_LOG(ZRN_LOG_DEV, L"Ignoring Tilt Absolute command");
                break;
            }
            case 6: {
                const Axis& a = m_axes[AXIS_ZOOM];
                ZRN_CameraAxisState& state = params->GetAxis(AXIS_ZOOM);
                int32_t target = 0;
                if (a.m_mode == MODE_RELATIVE) {
                    // A step is never worked out from a zoom the camera did not report: it does
                    // not go out, and the list ends with the zoom's read state.
                    if (!camera->IsPositionKnown(AXIS_ZOOM)) {
                        // A read error is passed on as such; any other state is reported as not
                        // read.
                        m_refused = state.m_readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR
                                        ? ZRN_STATUS_COM_READ_STATUS_READ_ERROR
                                        : ZRN_STATUS_COM_READ_STATUS_NOT_READ;
                        // The camera drops the move when the list ends: it is not sent with a later one.
                        state.m_moveRefused = m_refused;
                        ZRN_LOG(ZRN_LOG_ERROR, L"Run PositionListSet - the zoom position was not read from the camera; "
                                               L"its move is not sent");
                        // Leads to step 8: no zoom was started, so step 7 has no status to test.
                        // The focus is still handled before the list fails at its end.
                        m_step = 7;
                        break;
                    }
                    // A step past either end goes to that end.
                    target = state.m_readPosition + a.m_position;
                    camera->ClampZoomMagnification(target);
                } else if (a.m_mode == MODE_ABSOLUTE) {
                    target = a.m_position;
                } else {
                    m_step = 7;
                    break;
                }
                // A read position of 400 with a step of -150 asks for 250. An absolute target goes
                // out as it was given, without the clamping of the relative one.
                st = CreateMessage1(camera, ZRN_MESSID_ZOOM_SET, static_cast<uint32_t>(target), child);
                if (st == ZRN_STATUS_OK) child->LogText() << Tag(L"Zoom", target);
                // Only a zoom message that was really created lets step 7 take the target over as
                // the position. If the zoom fails, step 7 returns before that and the old position
                // stays.
                m_zoomSent = st == ZRN_STATUS_OK;
                m_zoomTarget = target;
                return Issue(ZRN_SITE, st, child);
            }
            case 7:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // The commanded magnification is the target once the camera has carried it out.
                if (m_zoomSent) params->GetAxis(AXIS_ZOOM).m_readPosition = m_zoomTarget;
                m_zoomSent = false;
                break;
            case 8: {
                const Axis& a = m_axes[AXIS_FOCUS];
                if (a.m_mode == MODE_RELATIVE || a.m_mode == MODE_ABSOLUTE) {
                    // The focus has no position register: the target is only logged.
                    const int32_t target = a.m_mode == MODE_RELATIVE
                                               ? params->GetAxis(AXIS_FOCUS).m_readPosition + a.m_position
                                               : a.m_position;
                    ZRN_LOG(ZRN_LOG_DEV, L"%S", Tag(L"Focus", target).c_str());
                }
                break;
            }
            case 3:
            case 5:
            case 9:
                break;
            default:
                // A move that did not go out for want of its axis's position is not carried out.
                if (m_refused != ZRN_STATUS_OK) return Fail(ZRN_SITE, m_refused);
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PositionListSet step %d. --- Success", m_step);
                return Succeed();
        }
    }
}
