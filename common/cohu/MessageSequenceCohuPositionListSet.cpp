#include "cohu/MessageSequenceCohuPositionListSet.h"
#include <cstdio>
#include <cstdlib>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

enum { AXIS_PAN = 0, AXIS_TILT = 1, AXIS_ZOOM = 2, AXIS_FOCUS = 3, AXIS_IRIS = 4, AXIS_GAIN = 6 };
enum { MODE_NONE = 0, MODE_STOP = 1, MODE_RELATIVE = 2, MODE_ABSOLUTE = 3, MODE_CONTINUOUS = 4, MODE_NUDGE = 5 };
constexpr int32_t kWaitPanTilt = 1;
constexpr int32_t kWaitZoom = 2;

// A value brought into 0..35999 by whole turns.
int32_t IntoCircle(int32_t value) {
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

ZRN_Status ZRN_MessageSequenceCohuPositionListSet::ReadArguments() {
    uint32_t count = 0;
    GetArgCount(count);
    for (uint32_t i = 0; i < count; i += 4) {
        uint32_t axis = 0, mode = 0, speed = 0, position = 0;
        ZRN_Status st = GetArgUint(i, axis);
        if (st == ZRN_STATUS_OK && axis >= static_cast<uint32_t>(AXIS_COUNT)) st = ZRN_STATUS_INVALID_PARAMETER;
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 1, mode);
        if (st == ZRN_STATUS_OK && mode > MODE_NUDGE) st = ZRN_STATUS_INVALID_PARAMETER;
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 2, speed);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 3, position);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_axes[axis] = {static_cast<int32_t>(mode), static_cast<int32_t>(speed), static_cast<int32_t>(position), 0};
    }
    return ZRN_STATUS_OK;
}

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
                continue;
        }
        ++m_cursor;
        ZRN_Status st = CreateCommand(text, label, child);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        child->SetMaxTries(1);
        return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceCohuPositionListSet::PanTiltCommand(ZRN_Message*& child) {
    child = nullptr;
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    std::wstring nudge;
    int32_t targets[2] = {0, 0};
    for (int32_t axis : {AXIS_PAN, AXIS_TILT}) {
        const bool pan = axis == AXIS_PAN;
        const Axis& a = m_axes[axis];
        ZRN_CameraAxisState& state = params->GetAxis(axis);
        int32_t target = state.m_readPosition;
        if (a.m_mode == MODE_RELATIVE) {
            target += a.m_position;
            if (pan) camera->ClampPan(target);
            else camera->ClampTilt(target);
            state.m_readPosition = target;
        } else if (a.m_mode == MODE_ABSOLUTE) {
            target = a.m_position;
            state.m_readPosition = target;
        } else if (a.m_mode == MODE_NUDGE && a.m_position != 0) {
            // A nudged axis beside a position move stays where it is.
            if (pan) nudge += a.m_position > 0 ? L"rn" : L"ln";
            else nudge += a.m_position > 0 ? L"un" : L"dn";
        }
        targets[pan ? 0 : 1] = target;
    }
    const bool positioned = m_axes[AXIS_PAN].m_mode == MODE_RELATIVE || m_axes[AXIS_PAN].m_mode == MODE_ABSOLUTE ||
                            m_axes[AXIS_TILT].m_mode == MODE_RELATIVE || m_axes[AXIS_TILT].m_mode == MODE_ABSOLUTE;
    if (positioned) {
        m_lastPan = targets[0];
        m_lastTilt = targets[1];
        const int32_t pan = IntoCircle(targets[0]);
        const int32_t tilt = IntoCircle(targets[1]);
        const std::wstring label = L"<Pan><" + std::to_wstring(pan) + L"><Tilt><" + std::to_wstring(tilt) + L">";
        ZRN_Status st = CreateCommand(L"cp" + Digits((pan + 5) / 10, 4) + Digits((tilt + 5) / 10, 4), label, child);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        child->SetMaxTries(1);
        return ZRN_STATUS_OK;
    }
    if (nudge.empty()) return ZRN_STATUS_OK;
    m_lastPan = camera->GetPan();
    m_lastTilt = camera->GetTilt();
    std::wstring label;
    for (size_t i = 0; i < nudge.size(); i += 2) {
        const std::wstring n = nudge.substr(i, 2);
        label += n == L"rn" ? L"<PanRightNudge>" : n == L"ln" ? L"<PanLeftNudge>" : n == L"un" ? L"<TiltUpNudge>"
                                                                                               : L"<TiltDownNudge>";
    }
    ZRN_Status st = CreateCommand(nudge, label, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    child->SetMaxTries(1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceCohuPositionListSet::ZoomCommand(ZRN_Message*& child) {
    child = nullptr;
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    const Axis& zoom = m_axes[AXIS_ZOOM];
    ZRN_CameraAxisState& zoomState = params->GetAxis(AXIS_ZOOM);
    int32_t zoomTarget = zoomState.m_readPosition;
    bool move = false;
    if (zoom.m_mode == MODE_RELATIVE || zoom.m_mode == MODE_NUDGE) {
        zoomTarget += zoom.m_position;
        camera->ClampZoomMagnification(zoomTarget);
        zoomState.m_readPosition = zoomTarget;
        move = zoom.m_mode == MODE_RELATIVE || zoom.m_position != 0;
    } else if (zoom.m_mode == MODE_ABSOLUTE) {
        zoomTarget = zoom.m_position;
        zoomState.m_readPosition = zoomTarget;
        move = true;
    }
    const Axis& focus = m_axes[AXIS_FOCUS];
    int32_t focusTarget = params->GetAxis(AXIS_FOCUS).m_readPosition;
    if (focus.m_mode == MODE_RELATIVE) {
        focusTarget += focus.m_position;
    } else if (focus.m_mode == MODE_ABSOLUTE) {
        focusTarget = focus.m_position;
    } else if (!move) {
        return ZRN_STATUS_OK;
    }
    m_lastZoom = zoomTarget;
    const bool analog = IsAnalogZoom(GetIdentifiedModelType());
    const int32_t value = MapRange(zoomTarget, 100, camera->GetMaxZoomMagnification(), analog ? 1 : 0, analog ? 3971 : 4095);
    std::wstring text = L"v";
    for (int shift : {8, 4, 0}) text += static_cast<wchar_t>(0x30 + ((value >> shift) & 0x0F));
    text += L"000";
    const std::wstring label =
        L"<Zoom><" + std::to_wstring(zoomTarget / 100) + L"><Focus><" + std::to_wstring(focusTarget) + L">";
    ZRN_Status st = CreateCommand(text, label, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    child->SetMaxTries(1);
    return ZRN_STATUS_OK;
}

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
    state.m_readPosition = value;
    const int32_t mapped = iris ? MapRange(value, 0, 255, 64, 3904) : MapRange(value, 0, 255, 17, 56);
    const std::wstring digits = HexDigits(mapped, iris ? 3 : 2);
    const std::wstring label = std::wstring(iris ? L"<IrisPositionSet=" : L"<GainPositionSet=") + std::to_wstring(mapped) + L">";
    ZRN_Status st = CreateCommand((iris ? L"ci" : L"#WG") + digits, label, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    child->SetMaxTries(1);
    return ZRN_STATUS_OK;
}

void ZRN_MessageSequenceCohuPositionListSet::PreparePoll(ZRN_Message* child, uint32_t timeouts, uint32_t timeoutMs) {
    child->SetMaxTries(1);
    child->SetResponseCount(static_cast<int32_t>(timeouts + 1));
    SetTimeoutOverride(child, timeoutMs);
}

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
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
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
                const int32_t panArg = m_axes[AXIS_PAN].m_position;
                const int32_t tiltArg = m_axes[AXIS_TILT].m_position;
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Checking for pan/tilt complete: %.2f/%.2f -> %.2f/%.2f (timeo %u)",
                        readings[0] / 100.0, readings[1] / 100.0, panArg / 100.0, tiltArg / 100.0, m_panTiltTimeouts);
                const bool nearTarget = std::abs(readings[0] - panArg) <= camera->GetPanMax() / 40 &&
                                        std::abs(readings[1] - tiltArg) <= camera->GetTiltMax() / 40;
                // Arrived when both axes stand where the last reading had them (or at the target):
                // one axis that stands while the other still moves is no arrival.
                const bool standing = readings[0] == m_lastPan && readings[1] == m_lastTilt;
                if (answered && (standing || nearTarget)) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Pan/Tilt complete");
                    break;
                }
                if (answered) {
                    m_lastPan = readings[0];
                    m_lastTilt = readings[1];
                }
                if (DelayAborted(answered ? POLL_PAUSE_MS : 0)) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_ABORT));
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
                const int32_t zoomArg = m_axes[AXIS_ZOOM].m_position;
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Checking for zoom complete: %.2f -> %.2f (timeo %u)", reading / 100.0,
                        zoomArg / 100.0, m_zoomTimeouts);
                if (answered &&
                    (reading == m_lastZoom || std::abs(reading - zoomArg) <= camera->GetMaxZoomMagnification() / 40)) {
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
                    ++m_step;
                    break;
                }
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PositionListSet step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
