/*
 * Turns a list of axis moves into a run of Pelco-D commands, one child message at a time. RunStep
 * raises m_step, does that step and either loops on or hands a child to StepDone; the odd steps
 * from 3 on check that child's status on the next call. ReadArguments fills m_axes first, and the
 * later steps work from that table: zoom speed, shared motion frame, pan, tilt, zoom, iris, gain.
 * A step with nothing to send moves m_step past its status check. m_sentAxis and m_sentTarget
 * carry a sent position to the check that records it.
 */
#include "pelcod/MessageSequencePelcoDPositionListSet.h"
#include <cstdlib>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "comm/MessagePhysical.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kGenericCamera = 8;
// The values index m_axes, the stop labels and the axes of the camera parameters, so they must
// stay below AXIS_COUNT.
enum { AXIS_PAN = 0, AXIS_TILT = 1, AXIS_ZOOM = 2, AXIS_FOCUS = 3, AXIS_IRIS = 4, AXIS_GAIN = 6 };
// Mode 0 has no name: it marks an axis the list did not mention, and the sending steps pass over
// it.
enum { MODE_STOP = 1, MODE_RELATIVE = 2, MODE_ABSOLUTE = 3, MODE_CONTINUOUS = 4, MODE_STEP = 5 };

// The zoom speed band (0, 1 or 2) of a normalised speed.
int32_t SpeedBand(int32_t speed) { return static_cast<int32_t>((std::llabs(speed) * 3) / 65536); }

}  // namespace

ZRN_MessageSequencePelcoDPositionListSet::ZRN_MessageSequencePelcoDPositionListSet() = default;

ZRN_MessageSequencePelcoDPositionListSet::~ZRN_MessageSequencePelcoDPositionListSet() = default;

// Used for the motion frame and the pan, tilt and zoom positions; the zoom speed, iris and gain
// commands keep their normal tries and time-out. The time-out is set only on a child that is
// itself a ZRN_MessagePhysical; another kind gets just the single try.
void ZRN_MessageSequencePelcoDPositionListSet::PrepareForGenericCamera(ZRN_Message* child) {
    if (!m_generic || !child) return;
    child->SetMaxTries(1);
    if (auto* physical = dynamic_cast<ZRN_MessagePhysical*>(child)) physical->SetTimeoutOverride(GENERIC_TIMEOUT_MS);
}

// Steps 6, 8 and 10 call this before working out a target, since m_readPosition is no basis for a
// sum until the camera has reported it. An absolute move gives false, as it needs no starting
// point. A relative move of 0 still counts as a move. With several refused axes m_refused keeps
// the state of the last one, while m_moveRefused is kept for each axis.
bool ZRN_MessageSequencePelcoDPositionListSet::StartsUnknown(const Axis& a, int32_t axis) {
    // A step of nothing sends nothing, wherever the axis stands.
    const bool relative = a.m_mode == MODE_RELATIVE || (a.m_mode == MODE_STEP && a.m_position != 0);
    ZRN_Camera* camera = GetCameraObject();
    if (!relative || !camera || camera->IsPositionKnown(axis)) return false;
    ZRN_CameraParameters* params = GetCameraParameters();
    m_refused = params && params->GetAxis(axis).m_readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR
                    ? ZRN_STATUS_COM_READ_STATUS_READ_ERROR
                    : ZRN_STATUS_COM_READ_STATUS_NOT_READ;
    // The camera drops the move when the list ends: it is not sent with a later one.
    if (params) params->GetAxis(axis).m_moveRefused = m_refused;
    ZRN_LOG(ZRN_LOG_ERROR, L"Run PositionListSet - the %s position was not read from the camera; its move is not sent",
            axis == AXIS_PAN ? L"pan" : axis == AXIS_TILT ? L"tilt" : L"zoom");
    return true;
}

// Clears what an earlier run left before reading, so a list sent again starts with no refusal and
// no axis in flight. An axis the list leaves out stays at mode 0, and when an axis comes twice the
// later group wins. A bad value fails the whole list before anything is sent.
ZRN_Status ZRN_MessageSequencePelcoDPositionListSet::ReadArguments() {
    for (Axis& a : m_axes) a = {0, 0, 0};
    m_refused = ZRN_STATUS_OK;
    m_sentAxis = -1;
    uint32_t count = 0;
    GetArgCount(count);
    for (uint32_t i = 0; i < count; i += 4) {
        uint32_t axis = 0, mode = 0, speed = 0, position = 0;
        ZRN_Status st = GetArgUint(i, axis);
        // The range is checked here because the axis becomes an index into m_axes below.
        if (st == ZRN_STATUS_OK && axis >= AXIS_COUNT) st = ZRN_STATUS_INVALID_PARAMETER;
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 1, mode);
        if (st == ZRN_STATUS_OK && mode > MODE_STEP) st = ZRN_STATUS_INVALID_PARAMETER;
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 2, speed);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 3, position);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // The arguments are read as unsigned and become signed here: 0xFFFFFFFF turns into -1,
        // which is how a speed or an offset carries its direction.
        m_axes[axis] = {static_cast<int32_t>(mode), static_cast<int32_t>(speed), static_cast<int32_t>(position)};
    }
    return ZRN_STATUS_OK;
}

// Leaves child null and counted false when no axis stops or runs continuously, which lets step 4
// skip the frame. Otherwise one frame covers all such axes. The sign of a speed picks the
// direction bit, and a speed of 0 sets none.
ZRN_Status ZRN_MessageSequencePelcoDPositionListSet::BuildMotionFrame(ZRN_Message*& child, bool& counted) {
    child = nullptr;
    counted = false;
    uint32_t command1 = 0, command2 = 0;
    int32_t panSpeed = 0, tiltSpeed = 0;
    static const wchar_t* const stops[] = {L"<PanStop>", L"<TiltStop>", L"<ZoomStop>", L"<FocusStop>", L"<IrisStop>",
                                           L"<Stop>", L"<Stop>"};
    for (int32_t axis = 0; axis < AXIS_COUNT; ++axis) {
        const Axis& a = m_axes[axis];
        if (a.m_mode != MODE_STOP && a.m_mode != MODE_CONTINUOUS) continue;
        counted = true;
        // A stop adds no bits: the axis's clear direction bits are what stops it, so a list of
        // stops alone sends the word 0.
        if (a.m_mode == MODE_STOP) {
            m_logText << stops[axis];
            continue;
        }
        const int32_t s = a.m_speed;
        switch (axis) {
            case AXIS_PAN:
                // Pan and tilt each have a speed byte in the frame, which takes the magnitude; the
                // sign goes into the direction bits.
                panSpeed = ScaleSpeed(std::abs(s), 0xFFFF, 64);
                if (s > 0) command2 |= 0x02;
                if (s < 0) command2 |= 0x04;
                m_logText << (s > 0 ? L"<PanRight>" : s < 0 ? L"<PanLeft>" : L"<PanNone>");
                break;
            case AXIS_TILT:
                tiltSpeed = ScaleSpeed(std::abs(s), 0xFFFF, 64);
                if (s > 0) command2 |= 0x08;
                if (s < 0) command2 |= 0x10;
                m_logText << (s > 0 ? L"<TiltUp>" : s < 0 ? L"<TiltDown>" : L"<TiltNone>");
                break;
            // The frame has no place for a zoom speed, which is why step 2 sets it beforehand.
            case AXIS_ZOOM:
                if (s > 0) command2 |= 0x20;
                if (s < 0) command2 |= 0x40;
                m_logText << (s > 0 ? L"<ZoomTele>" : s < 0 ? L"<ZoomWide>" : L"<ZoomNone>");
                break;
            // Pelco-D splits the focus bits: far is in the second command byte, near in the first.
            // Both iris bits are in the first.
            case AXIS_FOCUS:
                if (s > 0) command2 |= 0x80;
                if (s < 0) command1 |= 0x01;
                m_logText << (s > 0 ? L"<FocusFar>" : s < 0 ? L"<FocusNear>" : L"<FocusNone>");
                break;
            case AXIS_IRIS:
                if (s > 0) command1 |= 0x04;
                if (s < 0) command1 |= 0x02;
                m_logText << (s > 0 ? L"<IrisClose>" : s < 0 ? L"<IrisOpen>" : L"<IrisNone>");
                break;
            default:
                break;
        }
    }
    if (!counted) return ZRN_STATUS_OK;
    // From the high byte down: command 1, command 2, pan speed, tilt speed. Right and up with
    // scaled speeds 32 and 16 give 0x02 | 0x08 = 0x0A and the word 0x000A2010.
    const uint32_t word = (command1 << 24) | (command2 << 16) | ((static_cast<uint32_t>(panSpeed) & 0xFF) << 8) |
                          (static_cast<uint32_t>(tiltSpeed) & 0xFF);
    const ZRN_Status st = CreateCommandWord(word, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (panSpeed != 0) m_logText << L"<PanSpeed=" << panSpeed << L">";
    if (tiltSpeed != 0) m_logText << L"<TiltSpeed=" << tiltSpeed << L">";
    MoveLogTextTo(child);
    PrepareForGenericCamera(child);
    return ZRN_STATUS_OK;
}

// m_step is raised before the switch, so a case that assigns it names the step before the one it
// wants: m_step = 3 goes on to step 4. Returning a child through StepDone ends this call, and the
// following call takes up the next step with the child's status.
ZRN_Status ZRN_MessageSequencePelcoDPositionListSet::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!camera || !params) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
    // Set ahead of the loop because BuildMotionFrame and the position steps go through
    // PrepareForGenericCamera, which tests it.
    m_generic = params->m_modelType == kGenericCamera;
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run PositionListSet step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = ReadArguments();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 2: {
                const Axis& zoom = m_axes[AXIS_ZOOM];
                // The band is |speed| * 3 / 65536: 21845 gives 0, 21846 gives 1 and 43691 gives 2.
                // Going from 30000 to 40000 stays in band 1 and sends nothing; 50000 is in band 2
                // and needs the command.
                if (zoom.m_mode != MODE_CONTINUOUS || SpeedBand(zoom.m_speed) == SpeedBand(camera->GetZoomSpeed())) {
                    m_step = 3;
                    break;
                }
                st = CreateMessage1(camera, ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED, static_cast<uint32_t>(zoom.m_speed),
                                    child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                // The direction is the move's; the camera keeps the speed as a magnitude.
                camera->NormalizeZoomSpeed(std::abs(zoom.m_speed), 0, 0xFFFF);
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 3:
            case 5:
            case 7:
            case 9:
            case 11:
            case 13:
            case 15:
                // These steps are reached only after a child was sent, as a skipped command also
                // skips its check. A failure returns here, leaving the later axes unsent and
                // m_readPosition as it was.
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The axis takes the position it was sent to once the camera answered the command:
                // a list sent again after a time-out works its moves out from where it stood.
                if (m_sentAxis >= 0) params->GetAxis(m_sentAxis).m_readPosition = m_sentTarget;
                m_sentAxis = -1;
                break;
            case 4: {
                bool counted = false;
                st = BuildMotionFrame(child, counted);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                if (!counted) {
                    m_step = 5;
                    break;
                }
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 6:
            case 8: {
                const bool pan = m_step == 6;
                const Axis& a = m_axes[pan ? AXIS_PAN : AXIS_TILT];
                ZRN_CameraAxisState& state = params->GetAxis(pan ? AXIS_PAN : AXIS_TILT);
                int32_t target = 0;
                // A refused move does not stop the list: the other axes still get their commands,
                // and the last step reports the refusal.
                if (StartsUnknown(a, pan ? AXIS_PAN : AXIS_TILT)) {
                    ++m_step;
                    break;
                }
                if (a.m_mode == MODE_RELATIVE || a.m_mode == MODE_STEP) {
                    // A reading of 17000 and an offset of -500 aim at 16500, which is then held to
                    // the camera's range. An absolute target goes out as given.
                    target = state.m_readPosition + a.m_position;
                    if (pan) camera->ClampPan(target);
                    else camera->ClampTilt(target);
                } else if (a.m_mode == MODE_ABSOLUTE) {
                    target = a.m_position;
                } else {
                    ++m_step;
                    break;
                }
                if (a.m_mode == MODE_STEP && a.m_position == 0) {
                    ++m_step;
                    break;
                }
                st = CreateMessage1(camera, pan ? ZRN_MESSID_PAN_SET : ZRN_MESSID_TILT_SET,
                                    static_cast<uint32_t>(target), child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                PrepareForGenericCamera(child);
                // Noted only once the child exists, so that the next status check records this
                // position for the right axis.
                m_sentAxis = pan ? AXIS_PAN : AXIS_TILT;
                m_sentTarget = target;
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 10: {
                const Axis& a = m_axes[AXIS_ZOOM];
                ZRN_CameraAxisState& state = params->GetAxis(AXIS_ZOOM);
                int32_t target = 0;
                if (StartsUnknown(a, AXIS_ZOOM)) {
                    m_step = 11;
                    break;
                }
                if (a.m_mode == MODE_RELATIVE || a.m_mode == MODE_STEP) {
                    // Zoom targets are magnifications and have a clamp of their own; as with pan
                    // and tilt, only a target worked out from the last reading passes through it.
                    target = state.m_readPosition + a.m_position;
                    camera->ClampZoomMagnification(target);
                } else if (a.m_mode == MODE_ABSOLUTE) {
                    target = a.m_position;
                } else {
                    m_step = 11;
                    break;
                }
                st = CreateMessage1(camera, ZRN_MESSID_ZOOM_SET, static_cast<uint32_t>(target), child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                PrepareForGenericCamera(child);
                m_sentAxis = AXIS_ZOOM;
                m_sentTarget = target;
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 12:
            case 14: {
                const bool iris = m_step == 12;
                // A camera without the feature gets no iris or gain position. That is not an
                // error, and the list goes on.
                if (!camera->IsFeatureSupported(iris ? ZRN_Camera::ZRN_FEATURE_IRIS_POSITION
                                                      : ZRN_Camera::ZRN_FEATURE_GAIN_POSITION)) {
                    ++m_step;
                    break;
                }
                const Axis& a = m_axes[iris ? AXIS_IRIS : AXIS_GAIN];
                ZRN_CameraAxisState& state = params->GetAxis(iris ? AXIS_IRIS : AXIS_GAIN);
                int32_t value = 0;
                if (a.m_mode == MODE_RELATIVE || a.m_mode == MODE_STEP) {
                    if (!iris && a.m_mode == MODE_STEP && a.m_position == 0) {
                        ++m_step;
                        break;
                    }
                    value = state.m_readPosition + a.m_position;
                } else if (a.m_mode == MODE_ABSOLUTE) {
                    value = a.m_position;
                } else {
                    ++m_step;
                    break;
                }
                const int32_t low = iris ? camera->GetIrisPositionMin() : camera->GetGainPositionMin();
                const int32_t high = iris ? camera->GetIrisPositionMax() : camera->GetGainPositionMax();
                // Iris and gain positions are given on a scale of 0 to 255 and mapped here onto
                // the camera's own range.
                const int32_t mapped = MapRange(value, 0, 255, low, high);
                // The high data byte is 0x04 and the low byte is the mapped value, so 100 goes out
                // as 0x0464.
                st = CreateCommand(iris ? 0x007D : 0x003F, 0x0400u | (static_cast<uint32_t>(mapped) & 0xFF), child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                if (iris) m_logText << L"<IrisPositionSet><" << mapped << L">";
                else m_logText << L"<GainPositionSet><" << value << L">";
                MoveLogTextTo(child);
                m_sentAxis = iris ? AXIS_IRIS : AXIS_GAIN;
                // Kept on the 0 to 255 scale, not the mapped one, so that a later relative move
                // adds its offset in the same units.
                m_sentTarget = value;
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            // Step 16, after the axes have had their turn. A refusal ends the list as failed
            // although the other commands have gone out.
            default:
                // A move that did not go out for want of its axis's position is not carried out.
                if (m_refused != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(m_refused));
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PositionListSet step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
