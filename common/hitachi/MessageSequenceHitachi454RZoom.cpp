/*
 * Brings the zoom to a target magnification, in hundredths (100 is 1x). It narrows a zoom limit,
 * holds a zoom key, polls until the movement is over, then releases the key and restores the
 * limit; a digital zoom out only lowers a maximum. RunStep picks the part that fits the target and
 * walks it by m_step. m_keyPressed and m_limitRegister record what must still be undone on the
 * camera. On a failure EndWith looks at them and, if either is set, lets RunCleanUp restore the
 * camera before the sequence ends with that failure.
 */
#include "hitachi/MessageSequenceHitachi454RZoom.h"
#include <algorithm>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

namespace {

// The parts of the sequence: each starts after the step named here.
constexpr int32_t kWidePart = 100;
// RunStep adds one before it acts, so 202 leads to case 203 and kDigitalPart to case 301.
constexpr int32_t kTelePart = 202;
constexpr int32_t kDigitalPart = 300;
constexpr int32_t kZoomOut = 400;
constexpr int32_t kZoomIn = 500;
// Steps 901 to 904 belong to RunCleanUp, which has its own switch, so they do not collide with the
// limit below.
constexpr int32_t kCleanUp = 900;
// The highest number RunStep may pass without a case. Above it the sequence ends with an internal
// error instead of counting on for good.
constexpr int32_t kLastStep = 600;
// The digital magnification is near enough to its target within 1.2 times.
constexpr uint32_t kDigitalTolerance = 120;

// Absolute difference without the wrap of an unsigned subtraction: 280 and 400 give 120 in either
// order.
uint32_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

ZRN_MessageSequenceHitachi454RZoom::ZRN_MessageSequenceHitachi454RZoom() = default;

ZRN_MessageSequenceHitachi454RZoom::~ZRN_MessageSequenceHitachi454RZoom() = default;

// Failures in RunStep leave through here. With a key down or a limit changed the sequence does not
// end yet: the status is kept in m_failure and the clean-up starts at once. A failure that arrives
// while m_cleaningUp is set ends the sequence directly, so the clean-up cannot start over.
ZRN_Status ZRN_MessageSequenceHitachi454RZoom::EndWith(const ZRN_LogSite& site, ZRN_Status status) {
    // A failure path must not end as a success, even if it was reached without an error code.
    if (status == ZRN_STATUS_OK) status = ZRN_STATUS_INTERNAL_ERROR;
    site.Error(status);
    if (!m_cleaningUp && (m_keyPressed || m_limitRegister != 0)) {
        m_failure = status;
        m_cleaningUp = true;
        m_step = kCleanUp;
        return RunCleanUp();
    }
    return StepDone(nullptr, false, status);
}

// Sends a request that was just created, given the status of its creation. If the creation failed,
// a child that exists all the same is released and EndWith takes over.
ZRN_Status ZRN_MessageSequenceHitachi454RZoom::Next(const ZRN_LogSite& site, ZRN_Status created, ZRN_Message* child) {
    if (created != ZRN_STATUS_OK) {
        if (child) child->Release();
        return EndWith(site, created);
    }
    if (!m_keyPressed && m_limitRegister == 0) return StepDone(child, false, ZRN_STATUS_OK);
    // With the key pressed or a limit narrowed, an abort must not end the sequence before the
    // clean-up: the request goes out, and the next step sees the abort and cleans up.
    return StartHeld(child);
}

ZRN_Status ZRN_MessageSequenceHitachi454RZoom::NextCleanUp(ZRN_Message* child) { return StartHeld(child); }

// Earlier children are released first, so a reply must have been read before the next request is
// sent. A child that AddChild refuses is released here. The clean-up then goes on with its next
// step, while a normal step turns to EndWith.
ZRN_Status ZRN_MessageSequenceHitachi454RZoom::StartHeld(ZRN_Message* child) {
    // StepDone would start nothing once the sequence is aborted, and an abort may come at any
    // moment: the child is adopted and started here, abort or not.
    ReleaseChildren();
    const ZRN_Status st = AddChild(child);
    if (st != ZRN_STATUS_OK) {
        child->Release();
        ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom request not adopted: %S", GetStatusName(st));
        if (m_cleaningUp) return RunCleanUp();
        return EndWith(ZRN_SITE, st);
    }
    child->Start(m_linkKey);
    return ZRN_STATUS_OK;
}

// Undoes what is held with up to two requests, each followed by a test: the key in 901 and 902,
// the limit in 903 and 904. Errors are logged and passed over, so a failed key release does not
// keep the limit from being restored. The end status is m_failure, the error that started the
// clean-up.
ZRN_Status ZRN_MessageSequenceHitachi454RZoom::RunCleanUp() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetZoom to 0x%X step %d", m_opticalTarget, m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case kCleanUp + 1:
                if (!m_keyPressed) {
                    // No request goes out, so its test is skipped as well: 901 becomes 902 and the
                    // loop goes on with 903.
                    ++m_step;
                    break;
                }
                // Cleared before the write: the clean-up tries the release once, whatever comes of
                // it.
                m_keyPressed = false;
                st = WriteByte(KEY, KEY_RELEASED, L"<ZoomStop>", child);
                if (st != ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom could not release the zoom key: %S", GetStatusName(st));
                    ++m_step;
                    break;
                }
                return NextCleanUp(child);
            case kCleanUp + 2:
            case kCleanUp + 4:
                st = GetStatus();
                if (st != ZRN_STATUS_OK)
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom step %d. --- Restoring the camera failed: %S", m_step - 1,
                            GetStatusName(st));
                break;
            case kCleanUp + 3: {
                if (m_limitRegister == 0) {
                    ++m_step;
                    break;
                }
                const uint32_t reg = m_limitRegister;
                m_limitRegister = 0;
                // The digital maximum is written as a byte, the two optical limits as words.
                if (reg == DIGITAL_ZOOM_MAXIMUM)
                    st = WriteByte(reg, m_limitRestore, Tag(L"RestoreMaxDigitalZoom", m_limitRestore), child);
                else
                    st = WriteWord(reg, m_limitRestore,
                                   Tag(reg == ZOOM_WIDE_LIMIT ? L"RestoreZoomWideLimit" : L"RestoreZoomTeleLimit",
                                       m_limitRestore),
                                   child);
                if (st != ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom could not restore the zoom limit: %S", GetStatusName(st));
                    ++m_step;
                    break;
                }
                return NextCleanUp(child);
            }
            default:
                return StepDone(nullptr, false, m_failure);
        }
    }
}

ZRN_Status ZRN_MessageSequenceHitachi454RZoom::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!camera || !params) return EndWith(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Once the clean-up has begun, later calls continue there and the abort test below no longer
    // applies.
    if (m_cleaningUp) return RunCleanUp();
    // An abort with nothing held needs no clean-up and is left to StepDone, which then starts no
    // further request.
    if (IsAborted() && (m_keyPressed || m_limitRegister != 0)) return EndWith(ZRN_SITE, ZRN_STATUS_ABORT);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetZoom to 0x%X step %d", m_opticalTarget, m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        uint32_t value = 0;
        auto succeed = [&]() {
            ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetZoom to %d step %d. --- Success", static_cast<int>(m_opticalTarget), m_step);
            return Succeed();
        };
        switch (m_step) {
            // ----- Targets -----
            case 1: {
                st = GetArgUint(0, m_target);
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                const int32_t optical = camera->GetOpticalZoomMagnification();
                const int32_t overall = camera->GetMaxZoomMagnification();
                // The optical maximum is a divisor below, so zero must not get through.
                if (optical <= 0) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom: the optical maximum %d is not known", optical);
                    return EndWith(ZRN_SITE, ZRN_STATUS_INVALID_PARAMETER);
                }
                m_opticalMaximum = static_cast<uint32_t>(optical);
                m_overallMaximum = static_cast<uint32_t>(std::max(overall, 0));
                // With an optical maximum of 3000, a target of 2000 stays optical with a digital
                // part of 100. A target of 6000 gives optical 3000 and digital 6000 * 100 / 3000 =
                // 200.
                if (m_target <= m_opticalMaximum) {
                    m_opticalTarget = m_target;
                    m_digitalTarget = 100;
                } else {
                    m_opticalTarget = m_opticalMaximum;
                    // The target is first capped at the overall maximum. The product is taken in
                    // 64 bits because 32 bits would wrap from 42949673 on. An overall maximum
                    // below the optical one gives less than 100, which step 2 treats as optical
                    // only.
                    m_digitalTarget = static_cast<uint32_t>(
                        static_cast<uint64_t>(std::min(m_target, m_overallMaximum)) * 100 / m_opticalMaximum);
                }
                break;
            }
            case 2:
                ZRN_LOG(ZRN_LOG_MSGSEQ,
                        L"RunSetZoom                                   ***** Setting Optical = %d  Digital = %d  Total = %d",
                        static_cast<int>(m_opticalTarget), static_cast<int>(m_digitalTarget), static_cast<int>(m_target));
                // A digital part of 100 or less needs no digital zoom. Above that the optical
                // steps are left out and 301 follows.
                if (m_digitalTarget > 100) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"DIGITAL ZOOM REQUIRED");
                    m_step = kDigitalPart;
                }
                break;
            case 3:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"OPTICAL ZOOM ONLY");
                break;
            case 4:
                st = WriteByte(CONTINUOUS_DIGITAL_ZOOM, 0, L"<ContinousDigitalZoomOff>", child);
                return Next(ZRN_SITE, st, child);
            case 6:
                st = ReadWord(ZOOM_POSITION, L"<GetOpticalZoomPosition>", child);
                return Next(ZRN_SITE, st, child);
            case 7:
                st = GetChildValue(m_position);
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                break;
            case 8:
                st = params->ZoomPositionToMagnification(static_cast<int32_t>(m_position), m_magnification);
                if (st == ZRN_STATUS_OK)
                    st = params->MagnificationToZoomPosition(static_cast<int32_t>(m_opticalTarget), m_targetPosition);
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                // The magnifications are compared, not the positions. On a match the sequence ends
                // before a limit or key is touched.
                if (m_magnification == static_cast<int32_t>(m_opticalTarget)) return succeed();
                if (static_cast<int32_t>(m_opticalTarget) < m_magnification) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"ZOOM WIDE from %d to %d", m_magnification, static_cast<int>(m_opticalTarget));
                    m_pollCount = 0;
                    m_step = kWidePart;
                } else {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"ZOOM TELE from %d to %d", m_magnification, static_cast<int>(m_opticalTarget));
                    m_step = kTelePart;
                }
                break;

            // ----- Wide: a temporary wide limit at the target -----
            case 101:
                // Recorded before the write is made, so that a write that fails is undone too: the
                // camera may have taken it although no good reply came. The value to restore comes
                // from the camera parameters, not from reading the register.
                m_limitRegister = ZOOM_WIDE_LIMIT;
                m_limitRestore = static_cast<uint32_t>(params->m_zoomWidePosition.load()) & 0xFFFF;
                st = WriteWord(ZOOM_WIDE_LIMIT, static_cast<uint32_t>(m_targetPosition) & 0xFFFF,
                               Tag(L"SetTempZoomWideLimit", m_targetPosition), child);
                return Next(ZRN_SITE, st, child);
            case 103:
                // Set before the write for the same reason as the limit. The poll time starts here
                // as well and so includes the key press.
                m_keyPressed = true;
                StartPoll();
                st = WriteByte(KEY, KEY_ZOOM_WIDE, L"<ZoomWide>", child);
                return Next(ZRN_SITE, st, child);
            case 105:
                st = ReadByte(LENS_STATE, L"", child);
                return Next(ZRN_SITE, st, child);
            case 106:
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                ++m_pollCount;
                // The first two readings go round again even if the lens seems still, since a
                // reading taken before it has started would pass for arrival. From the third on, a
                // clear moving bit ends the polling. The time limit is tested only when another
                // reading is needed.
                if (m_pollCount < 3 || (value & LENS_ZOOM_MOVING)) {
                    if (IsPollExpired()) {
                        ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom to %d step %d. --- The lens did not stop in %u ms",
                                static_cast<int>(m_opticalTarget), m_step, POLL_LIMIT_MS);
                        return EndWith(ZRN_SITE, ZRN_STATUS_TIME_OUT);
                    }
                    m_step = 104;
                }
                break;
            case 107:
                // The key goes up before the limit is restored: while it is down, the limit is
                // what holds the lens at the target.
                st = WriteByte(KEY, KEY_RELEASED, L"<ZoomStop>", child);
                return Next(ZRN_SITE, st, child);
            case 109:
                st = WriteWord(ZOOM_WIDE_LIMIT, m_limitRestore, Tag(L"RestoreZoomWideLimit", m_limitRestore), child);
                return Next(ZRN_SITE, st, child);

            // ----- Tele: a temporary tele limit at the target -----
            case 203:
                st = WriteByte(CONTINUOUS_DIGITAL_ZOOM, 0, L"<ContDigitalZoomOff>", child);
                return Next(ZRN_SITE, st, child);
            case 205:
                // Same order as in the wide part: the limit is in place before the key is pressed,
                // so the lens runs against it.
                m_limitRegister = ZOOM_TELE_LIMIT;
                m_limitRestore = static_cast<uint32_t>(params->m_zoomTelePosition.load()) & 0xFFFF;
                st = WriteWord(ZOOM_TELE_LIMIT, static_cast<uint32_t>(m_targetPosition) & 0xFFFF,
                               Tag(L"SetTempZoomTeleLimit", m_targetPosition), child);
                return Next(ZRN_SITE, st, child);
            case 207:
                m_keyPressed = true;
                StartPoll();
                st = WriteByte(KEY, KEY_ZOOM_TELE, L"<ZoomTele>", child);
                return Next(ZRN_SITE, st, child);
            case 209:
                st = ReadByte(LENS_STATE, L"<CheckIfZoomStoped>", child);
                return Next(ZRN_SITE, st, child);
            case 210:
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                // One reading with the moving bit clear ends the polling here. Otherwise 208 leads
                // back to the read in 209 until the time is up.
                if (value & LENS_ZOOM_MOVING) {
                    if (IsPollExpired()) {
                        ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom to %d step %d. --- The lens did not stop in %u ms",
                                static_cast<int>(m_opticalTarget), m_step, POLL_LIMIT_MS);
                        return EndWith(ZRN_SITE, ZRN_STATUS_TIME_OUT);
                    }
                    m_step = 208;
                }
                break;
            case 211:
                st = WriteByte(KEY, KEY_RELEASED, L"<ZoomStop>", child);
                return Next(ZRN_SITE, st, child);
            case 213:
                st = WriteWord(ZOOM_TELE_LIMIT, m_limitRestore, Tag(L"RestoreZoomTeleLimit", m_limitRestore), child);
                return Next(ZRN_SITE, st, child);

            // ----- Digital: the continuous digital zoom -----
            case 301:
                st = WriteByte(CONTINUOUS_DIGITAL_ZOOM, 1, L"<EnableContDigitalZoom>", child);
                return Next(ZRN_SITE, st, child);
            case 305:
                st = ReadByte(DIGITAL_MAGNIFICATION, L"<GetDigitalZoom>", child);
                return Next(ZRN_SITE, st, child);
            case 306:
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                // The register runs against the magnification: 255 gives 25600 / 256 = 100 and 127
                // gives 200. Adding one also keeps a value of 0 from dividing by zero.
                m_digital = 25600 / (value + 1);
                break;
            case 307:
                // Only an exact match ends the sequence here; the tolerance applies to the polling
                // in step 506. The jumps lead to 501 and 401.
                if (m_digitalTarget > m_digital) {
                    m_step = kZoomIn;
                } else if (m_digitalTarget == m_digital) {
                    return succeed();
                } else {
                    m_step = kZoomOut;
                }
                break;

            // Zoom out: the maximum of the digital zoom comes down to the target.
            case 401:
                // Read once for this part: steps 403 to 406 then count m_digital down without
                // asking the camera again. No key is pressed and m_limitRegister stays 0, so a
                // failure here ends without a clean-up.
                st = ReadByte(DIGITAL_MAGNIFICATION, L"<GetDigitalZoom>", child);
                return Next(ZRN_SITE, st, child);
            case 402:
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                // 25600 / (value - 1); a value of 1 or less is no digital magnification (1x).
                m_digital = value <= 1 ? 100 : 25600 / (value - 1);
                break;
            case 403:
                if (m_digital <= m_digitalTarget) return succeed();
                break;
            case 404:
                // Each round takes off 0.4x, stopping at 0 because the value is unsigned. The
                // target is above 100 in this part, so the rounds come to an end.
                m_digital = m_digital > 40 ? m_digital - 40 : 0;
                break;
            case 405: {
                // Whole times only, and at least 1 so that the division below is valid: 450 gives
                // 4 and a maximum of 256 - 64 = 192, 260 gives 2 and 128, 150 gives 1 and 0.
                uint32_t times = m_digital / 100;
                if (times < 2) times = 1;
                const uint32_t maximum = 256 - 256 / times;
                st = WriteByte(DIGITAL_ZOOM_MAXIMUM, maximum, Tag(L"SetDigitalZoom", maximum), child);
                return Next(ZRN_SITE, st, child);
            }
            case 406:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                // Back to the comparison in 403, not to the read.
                m_step = 402;
                break;

            // Zoom in: the maximum at the target, the tele key until the magnification is there.
            case 501: {
                // The target is rounded down to whole times: 250 gives 2 and a maximum of 128.
                const uint32_t times = std::max<uint32_t>(1, m_digitalTarget / 100);
                const uint32_t maximum = 256 - 256 / times;
                // Unlike the optical limits, which go back to values from the camera parameters,
                // this one goes back to a fixed default.
                m_limitRegister = DIGITAL_ZOOM_MAXIMUM;
                m_limitRestore = DIGITAL_ZOOM_MAXIMUM_DEFAULT;
                st = WriteByte(DIGITAL_ZOOM_MAXIMUM, maximum, Tag(L"SetDigitalZoom", maximum), child);
                return Next(ZRN_SITE, st, child);
            }
            case 503:
                m_keyPressed = true;
                StartPoll();
                st = WriteByte(KEY, KEY_ZOOM_TELE, L"<ZoomTele>", child);
                return Next(ZRN_SITE, st, child);
            case 505:
                st = ReadByte(DIGITAL_MAGNIFICATION, L"<GetContinousMag>", child);
                return Next(ZRN_SITE, st, child);
            case 506:
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                m_digital = 25600 / (value + 1);
                // For a target of 400, a reading of 99 gives 256, which is 144 off, and the
                // polling goes on; 50 gives 501, which is 101 off and near enough. The tolerance
                // also covers the remainder dropped in step 501: a target of 299 sets the maximum
                // for 200, which is 99 off.
                if (Distance(m_digital, m_digitalTarget) > kDigitalTolerance) {
                    if (IsPollExpired()) {
                        ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom to %d step %d. --- The digital zoom did not arrive in %u ms",
                                static_cast<int>(m_opticalTarget), m_step, POLL_LIMIT_MS);
                        return EndWith(ZRN_SITE, ZRN_STATUS_TIME_OUT);
                    }
                    m_step = 504;
                }
                break;
            case 507:
                st = WriteByte(KEY, KEY_RELEASED, L"<ZoomStop>", child);
                return Next(ZRN_SITE, st, child);
            case 509:
                st = WriteByte(DIGITAL_ZOOM_MAXIMUM, DIGITAL_ZOOM_MAXIMUM_DEFAULT,
                               Tag(L"RestoreMaxDigitalZoom", DIGITAL_ZOOM_MAXIMUM_DEFAULT), child);
                return Next(ZRN_SITE, st, child);

            // ----- Status tests of the requests above -----
            case 5:
            case 102:
            case 104:
            case 204:
            case 206:
            case 208:
            case 302:
            case 502:
            case 504:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                break;
            // m_keyPressed is cleared only after the release has succeeded. If it failed, EndWith
            // still sees the key as pressed and the clean-up sends the release again.
            case 108:
            case 212:
            case 508:
                // The key is up again.
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                m_keyPressed = false;
                break;
            // The limit counts as restored only once the write has succeeded; a failure leaves
            // m_limitRegister set, and the clean-up writes the limit once more.
            case 110:
            case 214:
            case 510:
                // The limit is back.
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return EndWith(ZRN_SITE, st);
                m_limitRegister = 0;
                return succeed();

            // Numbers such as 303 and 304 have no case and simply lead on to 305.
            default:
                // A step number without an action is passed over.
                if (m_step > kLastStep) return EndWith(ZRN_SITE, ZRN_STATUS_INTERNAL_ERROR);
                break;
        }
    }
}
