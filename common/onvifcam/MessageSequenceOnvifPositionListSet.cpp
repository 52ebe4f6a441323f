/*
 * Carries out a list of axis moves as ONVIF PTZ requests. ReadArguments fills m_axes; stop and
 * continuous entries then go out as ContinuousMove, and absolute and relative ones as a single
 * AbsoluteMove afterwards. RunStep loops over steps 4 and 5 until no velocity is left, then sends
 * the absolute move and stores its targets once it has succeeded. A move whose starting position
 * is unknown is held back and noted in m_refused, which fails the sequence at its end, after the
 * other moves have gone out.
 */
#include "onvifcam/MessageSequenceOnvifPositionListSet.h"
#include <algorithm>
#include <string>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"

ZRN_SOURCE_FILE();

namespace {

// These values index m_axes, the targets and the local arrays of three, so their order must match
// the axis tables further down.
enum : int32_t { kPan = 0, kTilt = 1, kZoom = 2 };
// The modes arrive as numbers in the arguments. ReadArguments uses the last one as its upper
// limit, so a new mode must extend that check.
enum : int32_t { kModeNone = 0, kModeStop = 1, kModeRelative = 2, kModeAbsolute = 3, kModeContinuous = 4,
                 kModeRelativeNonZero = 5 };
// RunStep adds one before it looks at the step, so a jump sets m_step to the wanted step minus
// one.
constexpr int32_t kStepAbsolute = 6;
constexpr int32_t kStepSuccess = 10;

}  // namespace

ZRN_MessageSequenceOnvifPositionListSet::ZRN_MessageSequenceOnvifPositionListSet() = default;

ZRN_MessageSequenceOnvifPositionListSet::~ZRN_MessageSequenceOnvifPositionListSet() = default;

// Maps linearly and does not clamp: a value outside the source range gives a result outside the
// target range. For 13107 in -65535 to 65535 the share is 78642 / 131070 = 0.6, which gives 0.2 in
// -1 to 1. The differences are taken in double, so wide limits cannot overflow an int32_t, and an
// empty source range gives toMin instead of a division by zero.
float ZRN_MessageSequenceOnvifPositionListSet::MapRangeToUnit(int32_t value, int32_t fromMin, int32_t fromMax,
                                                              float toMin, float toMax) {
    if (fromMax == fromMin) return toMin;
    const double share = (static_cast<double>(value) - fromMin) / (static_cast<double>(fromMax) - fromMin);
    return static_cast<float>(toMin + share * (static_cast<double>(toMax) - toMin));
}

// Reads groups of four arguments: axis, mode, speed and position. Axes that are not named keep the
// defaults of Axis, and an axis named twice keeps its last group.
ZRN_Status ZRN_MessageSequenceOnvifPositionListSet::ReadArguments() {
    for (Axis& axis : m_axes) axis = Axis();
    m_refused = ZRN_STATUS_OK;
    uint32_t count = 0;
    ZRN_Status st = GetArgCount(count);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    for (uint32_t i = 0; i < count; i += 4) {
        uint32_t index = 0, mode = 0, speed = 0, position = 0;
        st = GetArgUint(i, index);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 1, mode);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 2, speed);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 3, position);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // Must come before m_axes is indexed. Both values are still unsigned here, so a negative
        // number shows up as a huge one and is turned down too.
        if (index >= AXIS_COUNT || mode > kModeRelativeNonZero) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Run PositionListSet - axis %u or mode %u out of range", index, mode);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        // Speeds and positions are signed values carried as unsigned arguments.
        m_axes[index].mode = static_cast<int32_t>(mode);
        m_axes[index].speed = static_cast<int32_t>(speed);
        m_axes[index].position = static_cast<int32_t>(position);
    }
    m_nextAxis = 0;
    // A pan-tilt velocity carries both axes: the other one is stopped.
    Axis& pan = m_axes[kPan];
    Axis& tilt = m_axes[kTilt];
    // With pan continuous and tilt without a mode, tilt becomes a stop and goes out as velocity 0.
    // A tilt that has an absolute or relative mode keeps it, because the AbsoluteMove still needs
    // it later.
    if ((pan.mode == kModeStop || pan.mode == kModeContinuous) && tilt.mode == kModeNone) tilt.mode = kModeStop;
    if ((tilt.mode == kModeStop || tilt.mode == kModeContinuous) && pan.mode == kModeNone) pan.mode = kModeStop;
    return ZRN_STATUS_OK;
}

// Gathers the stop and continuous axes from m_nextAxis on into one request. A null request with an
// OK status means that none was found up to the last axis, and RunStep then moves on to the
// absolute move.
ZRN_Status ZRN_MessageSequenceOnvifPositionListSet::CreateContinuousMove(ZRN_Message*& request) {
    request = nullptr;
    if (m_nextAxis >= AXIS_COUNT) return ZRN_STATUS_OK;
    bool panTilt = false;
    bool zoom = false;
    float speeds[3] = {0.0f, 0.0f, 0.0f};
    int32_t axis = m_nextAxis;
    for (; axis < AXIS_COUNT; ++axis) {
        const Axis& a = m_axes[axis];
        if (axis == kPan || axis == kTilt) {
            // The mouse gives a little more than full speed at the very edge of its window; a
            // velocity past the generic space's -1 .. 1 is refused by strict cameras.
            if (a.mode == kModeContinuous)
                speeds[axis] = std::clamp(MapRangeToUnit(a.speed, -65535, 65535, -1.0f, 1.0f), -1.0f, 1.0f);
            // A stop marks the pair as taking part but leaves its speed at 0, so stopping is sent
            // as a zero velocity.
            if (a.mode == kModeStop || a.mode == kModeContinuous) panTilt = true;
            continue;
        }
        if (axis == kZoom && (a.mode == kModeStop || a.mode == kModeContinuous)) {
            // The source range starts at 0, but zoom speeds are signed: -13107 gives a share of
            // -0.2 and so the velocity -0.2. The clamp therefore reaches down to -1.
            if (a.mode == kModeContinuous)
                speeds[kZoom] = std::clamp(MapRangeToUnit(a.speed, 0, 65535, 0.0f, 1.0f), -1.0f, 1.0f);
            zoom = true;
            break;
        }
        // Reached at zoom when zoom has no velocity: the gathered pan and tilt go out without it.
        // If zoom has one, it joins the same request above.
        if (panTilt) break;
    }
    m_nextAxis = axis + 1;
    if (!panTilt && !zoom) return ZRN_STATUS_OK;

    ZRN_SoapBodyOnvifPTZMsg* body = nullptr;
    ZRN_Status st = CreatePTZRequest(request, body);
    if (st == ZRN_STATUS_OK) st = body->CreateContinuousMove();
    ZRN_OnvifPTZSpeed* velocity = nullptr;
    ZRN_OnvifPTZMsgContinuousMove* move = st == ZRN_STATUS_OK ? body->Get<ZRN_OnvifPTZMsgContinuousMove>() : nullptr;
    if (move) {
        // The request names no time-out of its own.
        move->m_TimeoutPresent = false;
        st = CreateObjectOut(velocity, move->m_Velocity);
    }
    // Each part of the velocity is created only if its axes take part, so a zoom alone sends no
    // pan-tilt velocity that could stop a running move.
    if (st == ZRN_STATUS_OK && panTilt) {
        ZRN_OnvifVector2D* vector = nullptr;
        st = CreateObjectOut(vector, velocity->m_PanTilt);
        if (st == ZRN_STATUS_OK) {
            vector->m_x = speeds[kPan];
            vector->m_y = speeds[kTilt];
            vector->m_spacePresent = false;
        }
    }
    if (st == ZRN_STATUS_OK && zoom) {
        ZRN_OnvifVector1D* vector = nullptr;
        st = CreateObjectOut(vector, velocity->m_Zoom);
        if (st == ZRN_STATUS_OK) {
            vector->m_x = speeds[kZoom];
            vector->m_spacePresent = false;
        }
    }
    // On failure the half-built request is released and the output is null, so the caller has
    // nothing to free.
    if (st != ZRN_STATUS_OK) {
        if (request) request->Release();
        request = nullptr;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Turns relative moves into absolute ones by adding the offset to the camera's current position. A
// null request with an OK status means there is nothing to send, either because no axis moves or
// because the moves were refused; m_refused tells the two apart.
ZRN_Status ZRN_MessageSequenceOnvifPositionListSet::CreateAbsoluteMove(ZRN_Message*& request) {
    request = nullptr;
    ZRN_Camera* camera = GetCameraObject();
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t current[3] = {camera->GetPan(), camera->GetTilt(), camera->GetZoom()};
    bool panTilt = false;
    bool zoom = false;
    for (int32_t axis = kPan; axis <= kZoom; ++axis) {
        const Axis& a = m_axes[axis];
        int32_t target = current[axis];
        m_targetSet[axis] = false;
        if (a.mode == kModeAbsolute || a.mode == kModeRelative || a.mode == kModeRelativeNonZero) {
            // The clamp follows the addition, so a step past a limit ends at the limit, and the
            // clamped value is what is later stored. The sum is formed in 64 bits because two
            // int32_t values can overflow.
            target = a.mode == kModeAbsolute ? a.position : static_cast<int32_t>(static_cast<int64_t>(current[axis]) + a.position);
            if (axis == kPan) camera->ClampPan(target);
            else if (axis == kTilt) camera->ClampTilt(target);
            else camera->ClampZoomMagnification(target);
            // The non-zero relative mode with offset 0 does not count as a move, while a plain
            // relative move by 0 does and is sent.
            const bool moves = a.mode != kModeRelativeNonZero || a.position != 0;
            m_targetSet[axis] = moves;
            if (moves && axis == kZoom) zoom = true;
            else if (moves) panTilt = true;
        }
        // Set for axes that do not move as well: if pan alone moves, the pan-tilt vector still
        // needs a tilt value, and the current position holds tilt in place.
        m_targets[axis] = target;
    }
    // A target is never worked out from a position the camera did not report: a relative move
    // needs the axis's position, and pan and tilt go out together, so a move of one needs the
    // other's position too unless that one goes to a position of its own. Such a move does not
    // go out; the rest of the list does, and the list ends with the axis's read state.
    const auto startsUnknown = [&](int32_t axis) {
        static const int32_t kCameraAxes[3] = {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                                               ZRN_CameraParameters::ZRN_AXIS_ZOOM};
        if (m_axes[axis].mode == kModeAbsolute || camera->IsPositionKnown(kCameraAxes[axis])) return false;
        ZRN_CameraParameters* parameters = camera->GetCameraParameters();
        m_refused = parameters && parameters->GetAxis(kCameraAxes[axis]).m_readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR
                        ? ZRN_STATUS_COM_READ_STATUS_READ_ERROR
                        : ZRN_STATUS_COM_READ_STATUS_NOT_READ;
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PositionListSet - the %s position was not read from the camera; the %s move is not sent",
                axis == kPan ? L"pan" : axis == kTilt ? L"tilt" : L"zoom", axis == kZoom ? L"zoom" : L"pan and tilt");
        // The reading may have ended long ago: what the user is told is what the camera has not given.
        SetFailureReason(std::wstring(L"The camera has not reported its ") + (axis == kZoom ? L"zoom" : L"pan and tilt") +
                         L" position, so the step cannot be worked out from it; nothing was sent");
        return true;
    };
    // The camera drops a refused move when the list ends: it is not sent with a later one.
    const auto refuse = [&](int32_t axis) {
        static const int32_t kCameraAxes[3] = {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                                               ZRN_CameraParameters::ZRN_AXIS_ZOOM};
        ZRN_CameraParameters* parameters = camera->GetCameraParameters();
        if (parameters && m_targetSet[axis]) parameters->GetAxis(kCameraAxes[axis]).m_moveRefused = m_refused;
        m_targetSet[axis] = false;
    };
    // One unknown axis holds back both, even if the other has an absolute target. Zoom is judged
    // on its own below, so it can still go out; if it is refused too, its status replaces the one
    // in m_refused.
    if (panTilt && (startsUnknown(kPan) || startsUnknown(kTilt))) {
        panTilt = false;
        refuse(kPan);
        refuse(kTilt);
    }
    if (zoom && startsUnknown(kZoom)) {
        zoom = false;
        refuse(kZoom);
    }
    if (!panTilt && !zoom) return ZRN_STATUS_OK;

    ZRN_SoapBodyOnvifPTZMsg* body = nullptr;
    ZRN_Status st = CreatePTZRequest(request, body);
    if (st == ZRN_STATUS_OK) st = body->CreateAbsoluteMove();
    ZRN_OnvifPTZVector* destination = nullptr;
    ZRN_OnvifPTZMsgAbsoluteMove* move = st == ZRN_STATUS_OK ? body->Get<ZRN_OnvifPTZMsgAbsoluteMove>() : nullptr;
    if (move) st = CreateObjectOut(destination, move->m_Position);
    if (st == ZRN_STATUS_OK && panTilt) {
        ZRN_OnvifVector2D* vector = nullptr;
        st = CreateObjectOut(vector, destination->m_PanTilt);
        if (st == ZRN_STATUS_OK) {
            // The camera's own limits are the source range: with limits of -18000 and 18000, a
            // target of 9000 has the share 0.75 and is sent as 0.5. Zoom is mapped to 0 to 1
            // instead.
            vector->m_x = MapRangeToUnit(m_targets[kPan], camera->GetPanMin(), camera->GetPanMax(), -1.0f, 1.0f);
            vector->m_y = MapRangeToUnit(m_targets[kTilt], camera->GetTiltMin(), camera->GetTiltMax(), -1.0f, 1.0f);
            vector->m_spacePresent = false;
        }
    }
    if (st == ZRN_STATUS_OK && zoom) {
        ZRN_OnvifVector1D* vector = nullptr;
        st = CreateObjectOut(vector, destination->m_Zoom);
        if (st == ZRN_STATUS_OK) {
            vector->m_x = MapRangeToUnit(m_targets[kZoom], camera->GetMinZoomMagnification(),
                                         camera->GetMaxZoomMagnification(), 0.0f, 1.0f);
            vector->m_spacePresent = false;
        }
    }
    if (st != ZRN_STATUS_OK) {
        if (request) request->Release();
        request = nullptr;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Stores the targets in the camera's units, not the mapped ones, and just for axes that were sent
// as moves. An axis that merely held its place keeps its stored position.
void ZRN_MessageSequenceOnvifPositionListSet::StoreTargets() {
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* parameters = camera ? camera->GetCameraParameters() : nullptr;
    if (!parameters) return;
    const int32_t axes[3] = {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM};
    for (int32_t axis = kPan; axis <= kZoom; ++axis) {
        if (m_targetSet[axis]) parameters->GetAxis(axes[axis]).m_readPosition = m_targets[axis];
    }
}

ZRN_Status ZRN_MessageSequenceOnvifPositionListSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run PositionListSet step %d", m_step);
        switch (m_step) {
            case 1:
                break;
            case 2: {
                const ZRN_Status st = ReadArguments();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            case 3:
                break;
            case 4: {
                ZRN_Message* request = nullptr;
                const ZRN_Status st = CreateContinuousMove(request);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                if (!request) {
                    // No velocity is left, so the loop goes on with the absolute move.
                    m_step = kStepAbsolute - 1;
                    break;
                }
                // The camera sends the whole list again after a time-out, ten times at most, and
                // then tells the move as failed: each request of the list goes out once, as the
                // list itself does, or each of those sends would be three requests on the link.
                request->SetMaxTries(1);
                return StepDone(request, false, ZRN_STATUS_OK);
            }
            case 5: {
                // A failure here ends the list before the absolute move is created.
                const ZRN_Status st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The loop's increment leads back to step 4, where m_nextAxis makes the search
                // continue behind the axes already sent.
                m_step = 3;  // the next group
                break;
            }
            case kStepAbsolute: {
                ZRN_Message* request = nullptr;
                const ZRN_Status st = CreateAbsoluteMove(request);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                if (!request) {
                    // Nothing was sent, so step 7 must not run: it would judge and store a move
                    // that did not happen.
                    m_step = kStepSuccess - 1;
                    break;
                }
                request->SetMaxTries(1);  // as the ContinuousMove: the camera sends the list again
                return StepDone(request, false, ZRN_STATUS_OK);
            }
            case 7: {
                // The axis positions take the targets only once the camera accepted the move.
                const ZRN_Status st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                StoreTargets();
                m_step = kStepSuccess - 1;
                break;
            }
            case kStepSuccess:
                // A move that did not go out for want of its axis's position is not carried out.
                if (m_refused != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(m_refused));
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PositionListSet step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PositionListSet step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
