/*
 * Carries out a list of camera moves by sending one child message after another and reading its
 * outcome at the next step. ReadArguments fills m_axes; stop and continuous modes go out axis by
 * axis, followed by one combined pan and tilt move, one zoom move, and iris and gain. Pan/tilt and
 * zoom are polled until they stand still, come near the target or use up their time. Targets are
 * noted when a command is built and become the known positions once it is acknowledged. A move
 * refused for an unknown start lets later ones run and fails the list at the end.
 */
#include "cohu/MessageSequenceCohuPositionListSet.h"
#include <cstdio>
#include <cstdlib>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

enum { AXIS_PAN = 0, AXIS_TILT = 1, AXIS_ZOOM = 2, AXIS_FOCUS = 3, AXIS_IRIS = 4, AXIS_GAIN = 6 };
// Stop and continuous are handled by NextMotionCommand; relative, absolute and nudge by the
// position steps after it. MODE_NUDGE must remain the highest value because ReadArguments uses it
// as the upper limit.
enum { MODE_NONE = 0, MODE_STOP = 1, MODE_RELATIVE = 2, MODE_ABSOLUTE = 3, MODE_CONTINUOUS = 4, MODE_NUDGE = 5 };
constexpr int32_t kWaitPanTilt = 1;
constexpr int32_t kWaitZoom = 2;

// A value brought into 0..35999 by whole turns.
int32_t IntoCircle(int32_t value) {
    // The remainder keeps the sign of the value in C++: -500 stays -500 and then becomes 35500,
    // while 36500 becomes 500.
    value %= 36000;
    return value < 0 ? value + 36000 : value;
}

// n as digits characters with leading zeros.
std::wstring Digits(int32_t n, int width) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%0*d", width, n);
    return text;
}

// n as digits upper-case hexadecimal characters with leading zeros.
std::wstring HexDigits(int32_t n, int width) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%0*X", width, static_cast<unsigned>(n));
    return text;
}

bool IsAnalogZoom(int32_t modelType) { return modelType == 7 || modelType == 13 || modelType == 14 || modelType == 15; }

}  // namespace

ZRN_MessageSequenceCohuPositionListSet::ZRN_MessageSequenceCohuPositionListSet() = default;

ZRN_MessageSequenceCohuPositionListSet::~ZRN_MessageSequenceCohuPositionListSet() = default;

// Each group of four is axis, mode, speed and position. An axis listed twice keeps its last group,
// and an axis not listed keeps MODE_NONE from step 1. The status chain stops at the first bad
// value, so later reads in the group are skipped.
ZRN_Status ZRN_MessageSequenceCohuPositionListSet::ReadArguments() {
    uint32_t count = 0;
    GetArgCount(count);
    for (uint32_t i = 0; i < count; i += 4) {
        uint32_t axis = 0, mode = 0, speed = 0, position = 0;
        ZRN_Status st = GetArgUint(i, axis);
        // Checked before the number is used as an index below; as the argument is unsigned, a
        // negative number arrives as a huge one and is refused too.
        if (st == ZRN_STATUS_OK && axis >= static_cast<uint32_t>(AXIS_COUNT)) st = ZRN_STATUS_INVALID_PARAMETER;
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 1, mode);
        if (st == ZRN_STATUS_OK && mode > MODE_NUDGE) st = ZRN_STATUS_INVALID_PARAMETER;
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 2, speed);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 3, position);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // The casts bring back the sign of arguments passed as unsigned: 4294967196 becomes a
        // position of -100.
        m_axes[axis] = {static_cast<int32_t>(mode), static_cast<int32_t>(speed), static_cast<int32_t>(position), 0};
    }
    return ZRN_STATUS_OK;
}

// Builds the command for the next stop or continuous axis at or after m_cursor. One call gives one
// child at most; a null child with ZRN_STATUS_OK means the axes are used up. Step 2 must set
// m_cursor to 0 before the first call.
ZRN_Status ZRN_MessageSequenceCohuPositionListSet::NextMotionCommand(ZRN_Message*& child) {
    child = nullptr;
    for (; m_cursor < static_cast<uint32_t>(AXIS_COUNT); ++m_cursor) {
        const Axis& a = m_axes[m_cursor];
        if (a.m_mode != MODE_STOP && a.m_mode != MODE_CONTINUOUS) continue;
        const int32_t s = a.m_mode == MODE_STOP ? 0 : a.m_speed;
        const bool stop = a.m_mode == MODE_STOP;
        std::wstring text, label;
        switch (m_cursor) {
            case AXIS_PAN:
            case AXIS_TILT: {
                const bool pan = m_cursor == AXIS_PAN;
                if (stop || s == 0) {
                    text = pan ? L"PS" : L"TS";
                    label = stop ? (pan ? L"<PanStop>" : L"<TiltStop>") : (pan ? L"<PanNone>" : L"<TiltNone>");
                    break;
                }
                const int32_t scaled = ScaleSpeed(std::abs(s), 0xFFFF, 15);
                text = s > 0 ? (pan ? L"r" : L"u") : (pan ? L"l" : L"d");
                // The speed travels as one character counted up from '0', so values above 9 leave
                // the digits: 10 is sent as ':' and 15 as '?'.
                text += static_cast<wchar_t>(0x30 + scaled);
                label = s > 0 ? (pan ? L"<PanRight>" : L"<TiltUp>") : (pan ? L"<PanLeft>" : L"<TiltDown>");
                label += L"<" + std::to_wstring(scaled) + L">";
                break;
            }
            case AXIS_ZOOM: {
                if (stop || s == 0) {
                    text = L"ZS";
                    label = stop ? L"<ZoomStop>" : L"<ZoomNone>";
                    break;
                }
                // Splits the speed into bands, in 64 bits so that the product cannot overflow:
                // 21845 * 3 / 65536 gives 0, 21846 gives 1 and 43691 gives 2. With s = -30000 the
                // text is "cz1".
                const int64_t band = std::llabs(static_cast<int64_t>(s)) * 3 / 65536;
                const wchar_t* digit = band == 0 ? L"0" : band == 2 ? L"2" : L"1";
                const wchar_t* level = band == 0 ? L"Low>" : band == 2 ? L"High>" : L"Med>";
                text = std::wstring(s > 0 ? L"cZ" : L"cz") + digit;
                label = std::wstring(s > 0 ? L"<ZoomTele><Speed=" : L"<ZoomWide><Speed=") + level;
                break;
            }
            case AXIS_FOCUS:
                text = stop || s == 0 ? L"FS" : s > 0 ? L"FF" : L"FN";
                label = stop ? L"<FocusStop>" : s == 0 ? L"<FocusNone>" : s > 0 ? L"<FocusFar>" : L"<FocusNear>";
                break;
            case AXIS_IRIS:
                text = stop || s == 0 ? L"IS" : s > 0 ? L"IC" : L"IO";
                label = stop ? L"<IrisStop>" : s == 0 ? L"<IrisNone>" : s > 0 ? L"<IrisClose>" : L"<IrisOpen>";
                break;
            default:
                // The other axes have no command of their own.
                if (stop) m_logText << L"<Stop>";
                // This continue belongs to the for loop: no message is made, and the log text
                // waits for the next child that step 4 sends.
                continue;
        }
        // Advanced here because the return skips the loop's own increment; otherwise the next call
        // would send this axis again.
        ++m_cursor;
        ZRN_Status st = CreateCommand(text, label, child);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        child->SetMaxTries(1);
        return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_OK;
}

// Returns true if the move must not be sent because the axis has no known position to start from.
// The reason is kept in m_refused for the last step, and each axis set in the moving bit mask is
// marked as refused: pan and tilt together are 1 | 2 = 3. Without a camera object it returns
// false.
bool ZRN_MessageSequenceCohuPositionListSet::StartsUnknown(int32_t axis, const wchar_t* move, uint32_t moving) {
    ZRN_Camera* camera = GetCameraObject();
    if (!camera || camera->IsPositionKnown(axis)) return false;
    ZRN_CameraParameters* params = GetCameraParameters();
    m_refused = params && params->GetAxis(axis).m_readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR
                    ? ZRN_STATUS_COM_READ_STATUS_READ_ERROR
                    : ZRN_STATUS_COM_READ_STATUS_NOT_READ;
    // The camera drops the refused moves when the list ends: they are not sent with a later one.
    if (params) {
        for (int32_t a = 0; a < AXIS_COUNT; ++a)
            if (moving & (1u << a)) params->GetAxis(a).m_moveRefused = m_refused;
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"Run PositionListSet - the %s position was not read from the camera; the %s move is not sent",
            axis == AXIS_PAN ? L"pan" : axis == AXIS_TILT ? L"tilt" : L"zoom", move);
    return true;
}

// Notes where a command will take the axis. It is not yet the axis's position: StoreSent copies it
// once the camera has acknowledged the command.
void ZRN_MessageSequenceCohuPositionListSet::Sent(int32_t axis, int32_t target) {
    m_sentTargets[axis] = target;
    m_sent[axis] = true;
}

void ZRN_MessageSequenceCohuPositionListSet::StoreSent() {
    ZRN_CameraParameters* params = GetCameraParameters();
    for (int32_t axis = 0; axis < AXIS_COUNT; ++axis) {
        if (params && m_sent[axis]) params->GetAxis(axis).m_readPosition = m_sentTargets[axis];
        m_sent[axis] = false;
    }
}

// Builds a single command for both axes, with three outcomes: a position move, a nudge, or a null
// child if nothing is to be sent. It relies on RunStep having checked the camera and its
// parameters for null.
ZRN_Status ZRN_MessageSequenceCohuPositionListSet::PanTiltCommand(ZRN_Message*& child) {
    child = nullptr;
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    const auto positionMove = [&](int32_t axis) {
        return m_axes[axis].m_mode == MODE_RELATIVE || m_axes[axis].m_mode == MODE_ABSOLUTE;
    };
    bool positioned = positionMove(AXIS_PAN) || positionMove(AXIS_TILT);
    if (positioned) {
        // One command carries both axes: a relative move, and an axis that goes to no position of
        // its own (it stays where it stands), start from the axis's position as the camera
        // reported it.
        const uint32_t moving =
            (positionMove(AXIS_PAN) ? 1u << AXIS_PAN : 0u) | (positionMove(AXIS_TILT) ? 1u << AXIS_TILT : 0u);
        for (int32_t axis : {AXIS_PAN, AXIS_TILT}) {
            if (m_axes[axis].m_mode != MODE_ABSOLUTE && StartsUnknown(axis, L"pan and tilt", moving)) {
                // The position moves are dropped together, but a nudge on the other axis can still
                // go out below. One unknown axis is enough, as the mask covers each axis that was
                // to move.
                positioned = false;
                break;
            }
        }
    }
    std::wstring nudge;
    int32_t targets[2] = {0, 0};
    for (int32_t axis : {AXIS_PAN, AXIS_TILT}) {
        const bool pan = axis == AXIS_PAN;
        const Axis& a = m_axes[axis];
        int32_t target = params->GetAxis(axis).m_readPosition;
        if (positioned && a.m_mode == MODE_RELATIVE) {
            target += a.m_position;
            if (pan) camera->ClampPan(target);
            else camera->ClampTilt(target);
            Sent(axis, target);
        } else if (positioned && a.m_mode == MODE_ABSOLUTE) {
            target = a.m_position;
            Sent(axis, target);
        } else if (a.m_mode == MODE_NUDGE && a.m_position != 0) {
            // A nudged axis beside a position move stays where it is.
            if (pan) nudge += a.m_position > 0 ? L"rn" : L"ln";
            else nudge += a.m_position > 0 ? L"un" : L"dn";
        }
        targets[pan ? 0 : 1] = target;
    }
    m_panTiltPositioned = positioned;
    if (positioned) {
        // The last reading starts out as the target, so a first poll that already reads the target
        // counts as standing still.
        m_lastPan = m_panTarget = targets[0];
        m_lastTilt = m_tiltTarget = targets[1];
        const int32_t pan = IntoCircle(targets[0]);
        const int32_t tilt = IntoCircle(targets[1]);
        const std::wstring label = L"<Pan><" + std::to_wstring(pan) + L"><Tilt><" + std::to_wstring(tilt) + L">";
        // Rounds hundredths to tenths of a degree: a pan of 12345 becomes 1235 and a tilt of -500,
        // wrapped to 35500, becomes 3550, giving "cp12353550".
        ZRN_Status st = CreateCommand(L"cp" + Digits((pan + 5) / 10, 4) + Digits((tilt + 5) / 10, 4), label, child);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        child->SetMaxTries(1);
        return ZRN_STATUS_OK;
    }
    if (nudge.empty()) return ZRN_STATUS_OK;
    // A nudge has no target: the camera has arrived once two readings agree.
    m_lastPan = m_panTarget = camera->GetPan();
    m_lastTilt = m_tiltTarget = camera->GetTilt();
    std::wstring label;
    for (size_t i = 0; i < nudge.size(); i += 2) {
        const std::wstring n = nudge.substr(i, 2);
        label += n == L"rn" ? L"<PanRightNudge>" : n == L"ln" ? L"<PanLeftNudge>" : n == L"un" ? L"<TiltUpNudge>"
                                                                                               : L"<TiltDownNudge>";
    }
    ZRN_Status st = CreateCommand(nudge, label, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A second try could nudge the camera twice.
    child->SetMaxTries(1);
    return ZRN_STATUS_OK;
}

// Handles zoom and focus in one command. A refused start or two idle axes yield ZRN_STATUS_OK with
// a null child, and the list goes on with iris and gain.
ZRN_Status ZRN_MessageSequenceCohuPositionListSet::ZoomCommand(ZRN_Message*& child) {
    child = nullptr;
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    const Axis& zoom = m_axes[AXIS_ZOOM];
    const Axis& focus = m_axes[AXIS_FOCUS];
    const bool zoomFrom = zoom.m_mode == MODE_RELATIVE || (zoom.m_mode == MODE_NUDGE && zoom.m_position != 0);
    const bool zoomMoves = zoomFrom || zoom.m_mode == MODE_ABSOLUTE;
    const bool focusMoves = focus.m_mode == MODE_RELATIVE || focus.m_mode == MODE_ABSOLUTE;
    if (!zoomMoves && !focusMoves) return ZRN_STATUS_OK;
    // The command carries the zoom: a relative zoom, and a focus move that leaves the zoom where
    // it stands, start from the zoom as the camera reported it.
    const uint32_t moving = (zoomMoves ? 1u << AXIS_ZOOM : 0u) | (focusMoves ? 1u << AXIS_FOCUS : 0u);
    if ((zoomFrom || !zoomMoves) && StartsUnknown(AXIS_ZOOM, L"zoom", moving)) return ZRN_STATUS_OK;
    int32_t zoomTarget = params->GetAxis(AXIS_ZOOM).m_readPosition;
    if (zoomFrom) {
        zoomTarget += zoom.m_position;
        camera->ClampZoomMagnification(zoomTarget);
    } else if (zoom.m_mode == MODE_ABSOLUTE) {
        zoomTarget = zoom.m_position;
    }
    if (zoomMoves) Sent(AXIS_ZOOM, zoomTarget);
    int32_t focusTarget = params->GetAxis(AXIS_FOCUS).m_readPosition;
    if (focus.m_mode == MODE_RELATIVE) {
        focusTarget += focus.m_position;
    } else if (focus.m_mode == MODE_ABSOLUTE) {
        focusTarget = focus.m_position;
    }
    m_lastZoom = m_zoomTarget = zoomTarget;
    const bool analog = IsAnalogZoom(GetIdentifiedModelType());
    // Analog models use 1 to 3971, the others 0 to 4095, for the span from 100 up to the camera's
    // highest magnification.
    const int32_t value = MapRange(zoomTarget, 100, camera->GetMaxZoomMagnification(), analog ? 1 : 0, analog ? 3971 : 4095);
    std::wstring text = L"v";
    // Sends 12 bits as three characters, the high four bits first, each counted up from '0': 3971
    // is hexadecimal F83 and becomes "?83", so the whole text is "v?83000".
    for (int shift : {8, 4, 0}) text += static_cast<wchar_t>(0x30 + ((value >> shift) & 0x0F));
    text += L"000";
    const std::wstring label =
        L"<Zoom><" + std::to_wstring(zoomTarget / 100) + L"><Focus><" + std::to_wstring(focusTarget) + L">";
    ZRN_Status st = CreateCommand(text, label, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    child->SetMaxTries(1);
    return ZRN_STATUS_OK;
}

// Serves iris and gain, which are not polled. A null child with ZRN_STATUS_OK means the camera
// lacks the feature or the axis has no position move, and the caller then skips the
// acknowledgement step.
ZRN_Status ZRN_MessageSequenceCohuPositionListSet::PositionCommand(int32_t axis, ZRN_Message*& child) {
    child = nullptr;
    ZRN_Camera* camera = GetCameraObject();
    const bool iris = axis == AXIS_IRIS;
    if (!camera->IsFeatureSupported(iris ? ZRN_Camera::ZRN_FEATURE_IRIS_POSITION : ZRN_Camera::ZRN_FEATURE_GAIN_POSITION))
        return ZRN_STATUS_OK;
    const Axis& a = m_axes[axis];
    ZRN_CameraAxisState& state = GetCameraParameters()->GetAxis(axis);
    int32_t value = 0;
    if (a.m_mode == MODE_RELATIVE || (a.m_mode == MODE_NUDGE && a.m_position != 0)) {
        value = state.m_readPosition + a.m_position;
    } else if (a.m_mode == MODE_ABSOLUTE) {
        value = a.m_position;
    } else {
        return ZRN_STATUS_OK;
    }
    // Recorded on the 0 to 255 scale of the argument, before it is mapped to the camera's own
    // range.
    Sent(axis, value);
    const int32_t mapped = iris ? MapRange(value, 0, 255, 64, 3904) : MapRange(value, 0, 255, 17, 56);
    // The iris needs three hexadecimal digits and the gain two: 3904 gives "F40" for "ciF40", and
    // 56 gives "38" for "#WG38".
    const std::wstring digits = HexDigits(mapped, iris ? 3 : 2);
    const std::wstring label = std::wstring(iris ? L"<IrisPositionSet=" : L"<GainPositionSet=") + std::to_wstring(mapped) + L">";
    ZRN_Status st = CreateCommand((iris ? L"ci" : L"#WG") + digits, label, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    child->SetMaxTries(1);
    return ZRN_STATUS_OK;
}

// Takes earlier time-outs into account: after two of them the next poll is set for three
// responses, one for each unanswered poll and one for itself. A single try leaves repeating to the
// polling loop in RunStep.
void ZRN_MessageSequenceCohuPositionListSet::PreparePoll(ZRN_Message* child, uint32_t timeouts, uint32_t timeoutMs) {
    child->SetMaxTries(1);
    child->SetResponseCount(static_cast<int32_t>(timeouts + 1));
    SetTimeoutOverride(child, timeoutMs);
}

// Assigning m_step names the step before the wanted one, since the loop adds one first. The null
// check runs at each entry, because the camera is fetched anew and the helpers use it unchecked.
ZRN_Status ZRN_MessageSequenceCohuPositionListSet::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    if (!camera || !GetCameraParameters())
        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run PositionListSet step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                for (Axis& a : m_axes) a = {0, 0, 0, 0};
                for (bool& sent : m_sent) sent = false;
                m_refused = ZRN_STATUS_OK;
                break;
            case 2:
                st = ReadArguments();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                m_cursor = 0;
                break;
            case 3: {
                // A continuous pan or tilt stops the other axis of the pair.
                Axis& pan = m_axes[AXIS_PAN];
                Axis& tilt = m_axes[AXIS_TILT];
                const int32_t panMode = pan.m_mode;
                // With pan continuous and tilt idle, tilt becomes a stop and "TS" is sent too. A
                // tilt with its own position move is left alone.
                if ((panMode == MODE_STOP || panMode == MODE_CONTINUOUS) && tilt.m_mode == MODE_NONE) tilt.m_mode = MODE_STOP;
                if ((tilt.m_mode == MODE_STOP || tilt.m_mode == MODE_CONTINUOUS) && panMode == MODE_NONE)
                    pan.m_mode = MODE_STOP;
                break;
            }
            case 4:
                st = NextMotionCommand(child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                if (!child) {
                    m_step = 5;
                    break;
                }
                MoveLogTextTo(child);
                return StepDone(child, false, ZRN_STATUS_OK);
            case 5:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Back to step 4 for the next axis; m_cursor already points past the one just
                // sent.
                m_step = 3;
                break;
            case 6:
                st = PanTiltCommand(child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                if (!child) {
                    m_step = 9;
                    break;
                }
                return StepDone(child, false, ZRN_STATUS_OK);
            case 7:
            case 11:
            case 15:
            case 17:
                // Reached right after a command was sent; the branches without one jump past it. A
                // failure, time-out included, ends the list before the new targets are stored.
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The camera acknowledged the command: its axes take the positions it went to.
                StoreSent();
                break;
            case 8:
                st = CreateCommand(L"cPS", L"<WaitPanTilt>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                PreparePoll(child, m_panTiltTimeouts, GetResponseDelay() + 500);
                return StepDone(child, false, ZRN_STATUS_OK);
            case 9: {
                st = GetStatus();
                int32_t readings[2] = {0, 0};
                bool answered = false;
                if (st == ZRN_STATUS_TIME_OUT) {
                    ++m_panTiltTimeouts;
                } else if (st != ZRN_STATUS_OK) {
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                } else {
                    m_panTiltTimeouts = 0;
                    uint32_t pan = 0, tilt = 0;
                    st = GetResultUint(0, pan);
                    if (st == ZRN_STATUS_OK) st = GetResultUint(1, tilt);
                    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                    readings[0] = static_cast<int32_t>(pan);
                    readings[1] = static_cast<int32_t>(tilt);
                    answered = true;
                }
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Checking for pan/tilt complete: %.2f/%.2f -> %.2f/%.2f (timeo %u)",
                        readings[0] / 100.0, readings[1] / 100.0, m_panTarget / 100.0, m_tiltTarget / 100.0,
                        m_panTiltTimeouts);
                // Near means within a fortieth of the axis's maximum; with a maximum of 36000 that
                // is 900, or 9 degrees. It counts for position moves alone, as a nudge has no
                // target to be near.
                const bool nearTarget = m_panTiltPositioned &&
                                        std::abs(readings[0] - m_panTarget) <= camera->GetPanMax() / 40 &&
                                        std::abs(readings[1] - m_tiltTarget) <= camera->GetTiltMax() / 40;
                // Arrived when both axes stand where the last reading had them (or at the target):
                // one axis that stands while the other still moves is no arrival.
                const bool standing = readings[0] == m_lastPan && readings[1] == m_lastTilt;
                // Without an answer the readings are still 0, which could pass for a target of 0,
                // so answered has to be tested as well.
                if (answered && (standing || nearTarget)) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Pan/Tilt complete");
                    break;
                }
                if (answered) {
                    m_lastPan = readings[0];
                    m_lastTilt = readings[1];
                }
                if (DelayAborted(answered ? POLL_PAUSE_MS : 0)) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_ABORT));
                // While time is left, 7 leads back to the poll at step 8. Once it runs out the
                // list goes on to the zoom, and this is not treated as a failure.
                if (KeepWaiting(kWaitPanTilt, PAN_TILT_SETTLE_MS)) {
                    m_step = 7;
                    break;
                }
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Timeout waiting for pan/tilt complete");
                break;
            }
            case 10:
                st = ZoomCommand(child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                if (!child) {
                    m_step = 13;
                    break;
                }
                return StepDone(child, false, ZRN_STATUS_OK);
            case 12:
                st = CreateCommand(L"V?", L"<WaitZoom>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                // The first time-out lengthens the wait by another 500 ms; further ones in a row
                // do not add to it, and an answer brings it back.
                PreparePoll(child, m_zoomTimeouts, GetResponseDelay() + 500 + (m_zoomTimeouts != 0 ? 500 : 0));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 13: {
                st = GetStatus();
                int32_t reading = 0;
                bool answered = false;
                if (st == ZRN_STATUS_TIME_OUT) {
                    ++m_zoomTimeouts;
                } else if (st != ZRN_STATUS_OK) {
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                } else {
                    m_zoomTimeouts = 0;
                    uint32_t zoom = 0;
                    st = GetResultUint(0, zoom);
                    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                    reading = static_cast<int32_t>(zoom);
                    answered = true;
                }
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Checking for zoom complete: %.2f -> %.2f (timeo %u)", reading / 100.0,
                        m_zoomTarget / 100.0, m_zoomTimeouts);
                if (answered && (reading == m_lastZoom ||
                                 std::abs(reading - m_zoomTarget) <= camera->GetMaxZoomMagnification() / 40)) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Zoom complete");
                    break;
                }
                if (answered) m_lastZoom = reading;
                if (DelayAborted(answered ? POLL_PAUSE_MS : 0)) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_ABORT));
                if (KeepWaiting(kWaitZoom, ZOOM_SETTLE_MS)) {
                    m_step = 11;
                    break;
                }
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Timeout waiting for zoom to complete");
                break;
            }
            case 14:
            case 16: {
                st = PositionCommand(m_step == 14 ? AXIS_IRIS : AXIS_GAIN, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                if (!child) {
                    // Skips step 15 or 17, as there is no command whose acknowledgement it could
                    // read.
                    ++m_step;
                    break;
                }
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            // Step 18 ends the list. A refusal is reported here and not earlier, so the moves that
            // could be sent have gone out by then.
            default:
                // A move that did not go out for want of its axis's position is not carried out.
                if (m_refused != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(m_refused));
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PositionListSet step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
