// ZRN_Camera: axis motion, pan/tilt clamps and the zoom and speed scales.
#include "camera/Camera.h"
#include <cmath>
#include <cstdint>
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

using namespace ZRN_CameraInternal;

// ================================================================================== motion

void ZRN_Camera::MarkAutoFocusRead() {
    if (m_parameters) MarkReadIfSupported(ZRN_FEATURE_AUTO_FOCUS, m_parameters->m_autoFocus.m_readState);
}

// An axis for which AxisReadState gives null has no position state to mark and is skipped. The
// axis also indexes kAxisFeature, so it must already be in range.
void ZRN_Camera::MarkPositionReadAfterMove(int32_t axis) {
    if (std::atomic<ZRN_Status>* read = AxisReadState(axis)) MarkReadIfSupported(kAxisFeature[axis], *read);
}

namespace {

// MoveAxes checks an axis against ZRN_AXIS_COUNT and then uses it to index the queues, so the two
// counts have to agree.
static_assert(ZRN_Camera::MOTION_AXES == ZRN_CameraParameters::ZRN_AXIS_COUNT, "one queue of earlier moves per axis");

// A stop, and a continuous move at no speed, which stops the axis as well.
bool IsStop(int32_t mode, int32_t speed) { return mode == 1 || (mode == 4 && speed == 0); }

// Whether a newer command may take the place of an older one of its axis that has not gone out:
// nothing waits, or both stand for the same thing (a held control's newer speed, a newer target,
// another stop, relative moves that add up). A move and the stop after it do not: the camera
// would never get the move. Nor do two steps (a click of the pad's arrows each): a camera whose
// step is a nudge of its own size takes each of them.
bool TakesPlaceOf(int32_t olderMode, int32_t olderSpeed, int32_t newerMode, int32_t newerSpeed) {
    // Mode 0 means that the axis holds no older command, so there is nothing to keep.
    if (olderMode == 0) return true;
    // Mode 4 at speed 0 followed by mode 1 is two stops, so the newer replaces the older. Mode 4
    // at speed 50 followed by mode 1 is a move and a stop, so both must go out.
    if (IsStop(olderMode, olderSpeed) || IsStop(newerMode, newerSpeed))
        return IsStop(olderMode, olderSpeed) && IsStop(newerMode, newerSpeed);
    // Mode 4 at speed 20 gives way to mode 4 at speed 60, while mode 2 followed by mode 3 keeps
    // both. Mode 5 is the exception: even an equal mode does not replace it.
    return olderMode == newerMode && newerMode != 5;
}

}  // namespace

// Copies the axis's current command to the back of its queue, so the oldest stays in front. It has
// to run before MoveAxes overwrites the axis state, with m_lock held and m_parameters not null.
bool ZRN_Camera::KeepEarlierMove(int32_t axis) {
    ZRN_CameraAxisState& a = m_parameters->GetAxis(axis);
    std::vector<ZRN_stMotionCommand>& earlier = m_earlierMoves[axis];
    // A full queue is left as it is. The false result tells MoveAxes to overwrite the waiting
    // command, or to add to it if both are relative moves or steps.
    if (earlier.size() >= MAX_EARLIER_MOVES) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - %u commands of axis %d wait to go out; the newest one takes the place of "
                               L"the one before it",
                static_cast<uint32_t>(earlier.size()), axis);
        return false;
    }
    earlier.push_back({axis, a.m_mode.load(), a.m_speed.load(), a.m_position.load()});
    return true;
}

// Removes the front entry, which is the one in flight, once its sending is over. The flag is
// cleared first, so a second call cannot remove a command that is still waiting.
void ZRN_Camera::EndEarlierMoveInFlight(int32_t axis) {
    if (!m_earlierMoveInFlight[axis]) return;
    m_earlierMoveInFlight[axis] = false;
    std::vector<ZRN_stMotionCommand>& earlier = m_earlierMoves[axis];
    if (!earlier.empty()) earlier.erase(earlier.begin());
}

// The flag must go together with the queue. Left set, it would make the next
// EndEarlierMoveInFlight erase a command queued after the drop.
void ZRN_Camera::DropEarlierMoves(int32_t axis) {
    m_earlierMoves[axis].clear();
    m_earlierMoveInFlight[axis] = false;
}

// Stores the commands in order into the state of their axes and then has ProcessPending deal with
// them. Several commands for one axis in the same batch follow the same replace-or-queue rule as
// commands from separate calls.
ZRN_Status ZRN_Camera::MoveAxes(const ZRN_stMotionCommand* commands, int32_t count) {
    ZRN_Status refused = ZRN_STATUS_OK;
    {
        // Held for the whole batch, so another holder of m_lock never sees half of it, and
        // released before ProcessPending runs.
        ZRN_Lock lock(m_lock);
        ZRN_CameraParameters* p = m_parameters;
        if (!p) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        // A null pointer is accepted with a count of zero, which is what an empty list may pass.
        // Such a call only runs ProcessPending.
        if (count > 0 && !commands) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        for (int32_t i = 0; i < count; ++i) {
            const ZRN_stMotionCommand& c = commands[i];
            // The first bad command ends the loop. If the second of three is bad, the first stays
            // stored and the third is never looked at.
            if (c.m_axis < 0 || c.m_axis >= ZRN_CameraParameters::ZRN_AXIS_COUNT || c.m_mode < 0 || c.m_mode > 5) {
                refused = ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
                break;
            }
            ZRN_CameraAxisState& a = p->GetAxis(c.m_axis);
            int32_t position = c.m_position;
            // Only a command still marked as not written can be queued or added to. In any other
            // write state the new values simply replace the old ones.
            if (c.m_mode != 0 && a.m_writeState == kNotWritten) {
                // The command that has not gone out yet goes out first, unless this one stands for
                // the same thing; relative moves add up (steps too, once too many wait).
                const bool kept = !TakesPlaceOf(a.m_mode, a.m_speed, c.m_mode, c.m_speed) && KeepEarlierMove(c.m_axis);
                // With a relative move of 100 waiting, a new one of 50 is stored as 150, so no
                // travel is lost. Steps get here only when the queue is full, as they are
                // otherwise kept one by one.
                if (!kept && a.m_mode == c.m_mode && (c.m_mode == 2 || c.m_mode == 5)) position += a.m_position;
            }
            a.m_mode = c.m_mode;
            a.m_speed = c.m_speed;
            a.m_position = position;
            // Mode 0 is stored but neither marks the axis for writing nor asks for anything to be
            // read again.
            if (c.m_mode == 0) continue;
            a.m_writeState = kNotWritten;
            switch (c.m_axis) {
                case ZRN_CameraParameters::ZRN_AXIS_PAN:
                case ZRN_CameraParameters::ZRN_AXIS_TILT:
                case ZRN_CameraParameters::ZRN_AXIS_ZOOM:
                    // An automatic mode that the camera does not support has no say here. With
                    // neither supported, the move goes to the position branch.
                    if ((IsFeatureSupported(ZRN_FEATURE_AUTO_IRIS) && p->m_autoIris.m_readValue != 1) ||
                        (IsFeatureSupported(ZRN_FEATURE_AUTO_FOCUS) && p->m_autoFocus.m_readValue != 1)) {
                        MarkExposureReads();
                        MarkAutoFocusRead();
                    } else {
                        MarkPositionReadAfterMove(c.m_axis);
                    }
                    break;
                case ZRN_CameraParameters::ZRN_AXIS_IRIS:
                case ZRN_CameraParameters::ZRN_AXIS_GAIN:
                    MarkExposureReads();
                    break;
                case ZRN_CameraParameters::ZRN_AXIS_FOCUS:
                    // Only a camera last seen with auto focus at 1 has that state read again after
                    // a focus move.
                    if (p->m_autoFocus.m_readValue == 1) MarkAutoFocusRead();
                    break;
                default:
                    break;
            }
        }
    }
    // Commands stored before a refused one still go out.
    const ZRN_Status st = ProcessPending();
    // A refusal is reported ahead of an error from ProcessPending, so this status does not tell
    // whether the commands before the bad one got through.
    if (refused != ZRN_STATUS_OK) return refused;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::MoveAxis(int32_t axis, int32_t mode, int32_t speed, int32_t position) {
    const ZRN_stMotionCommand command = {axis, mode, speed, position};
    ZRN_Status st = MoveAxes(&command, 1);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The count is the number of commands, each given as four int32_t values in the order axis, mode,
// speed, position. The compiler cannot check this: too few arguments, or one of another width, is
// undefined behaviour.
ZRN_Status ZRN_Camera::MoveAxesV(int32_t count, ...) {
    if (count < 0 || count > ZRN_CameraParameters::ZRN_AXIS_COUNT * 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::vector<ZRN_stMotionCommand> commands(static_cast<size_t>(count));
    va_list args;
    va_start(args, count);
    for (ZRN_stMotionCommand& c : commands) {
        c.m_axis = va_arg(args, int32_t);
        c.m_mode = va_arg(args, int32_t);
        c.m_speed = va_arg(args, int32_t);
        c.m_position = va_arg(args, int32_t);
    }
    va_end(args);
    return MoveAxesList(commands);
}

ZRN_Status ZRN_Camera::MoveAxesList(const std::vector<ZRN_stMotionCommand>& commands) {
    ZRN_Status st = MoveAxes(commands.data(), static_cast<int32_t>(commands.size()));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The mode 3 command carries a magnification, not a slider value. Clamping is on, so a slider
// beyond either end goes to that end.
ZRN_Status ZRN_Camera::ZoomToSliderPosition(int32_t slider) {
    return MoveAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM, 3, 127, SliderToMagnification(slider, true));
}

namespace {
ZRN_Status ClampAxis(int32_t& value, int32_t minimum, int32_t maximum) {
    // Limits that span 35999 describe a full circle of 36000 units. There a value is wrapped
    // instead of being stopped at a limit.
    if (maximum == minimum + 35999) {
        // 36500 becomes 500, and -500 becomes 36000 - 500 = 35500. The negation is done in 64 bits
        // because the lowest int32_t has no positive counterpart.
        if (value > 36000)
            value %= 36000;
        else if (value < 0)
            value = 36000 - static_cast<int32_t>((-static_cast<int64_t>(value)) % 36000);
        return ZRN_STATUS_OK;
    }
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return ZRN_STATUS_OK;
}
}  // namespace

ZRN_Status ZRN_Camera::ClampPan(int32_t& value) {
    // The starting values describe a full circle, so limits that GetPanLimits leaves untouched
    // make the pan wrap.
    int32_t minimum = 0, maximum = 35999;
    GetPanLimits(minimum, maximum);
    return ClampAxis(value, minimum, maximum);
}

ZRN_Status ZRN_Camera::ClampTilt(int32_t& value) {
    int32_t minimum = 0, maximum = 35999;
    GetTiltLimits(minimum, maximum);
    return ClampAxis(value, minimum, maximum);
}

// ==================================================================== zoom and speed scales

namespace {
// The slider scale is logarithmic: 100 slider steps multiply the magnification by 1.1.
const double kSliderBase = std::log(1.1);

// Magnification is in hundredths, so 100 (1x) gives 0, 200 gives 727 and 1000 gives 2415, with the
// fraction cut off. It must be above zero, as the logarithm has no finite value otherwise.
int32_t SliderOf(double magnification) {
    return static_cast<int32_t>(100.0 * std::log(magnification / 100.0) / kSliderBase);
}
}  // namespace

int32_t ZRN_Camera::GetZoom() {
    return m_parameters ? m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_readPosition.load() : 100;
}

int32_t ZRN_Camera::GetOpticalZoomMagnification() {
    return m_parameters ? m_parameters->m_zoomTeleMagnification.load() : 100;
}

// Optical and digital zoom multiply. With 3000 (30x) and 1200 (12x) the result is 3000 * 1200 /
// 100 = 36000, and the product is formed in 64 bits so that it cannot overflow.
int32_t ZRN_Camera::GetMaxZoomMagnification() {
    int32_t digital = m_parameters ? m_parameters->m_maxDigitalZoom.m_readValue.load() : 100;
    if (digital < 100) digital = 100;  // not read yet: no digital zoom
    return static_cast<int32_t>(static_cast<int64_t>(GetOpticalZoomMagnification()) * digital / 100);
}

ZRN_Status ZRN_Camera::ClampZoomMagnification(int32_t& magnification) {
    const int32_t maximum = GetMaxZoomMagnification();
    if (magnification < 100) magnification = 100;
    if (magnification > maximum) magnification = maximum;
    return ZRN_STATUS_OK;
}

// With clamp set, a value out of range is logged and moved to the nearer end. Without it the value
// is converted as it stands, and one between 1 and 99 gives a slider of zero or below.
int32_t ZRN_Camera::MagnificationToSlider(int32_t magnification, bool clamp) {
    const int32_t maximum = GetMaxZoomMagnification();
    if (clamp && magnification < 100) {
        ZRN_LOG(ZRN_LOG_ERROR, L"################ Increasing a_i32ZoomMag100X(%d) to a_i32MinZoomMag100X(%d)",
                magnification, 100);
        magnification = 100;
    } else if (clamp && magnification > maximum) {
        ZRN_LOG(ZRN_LOG_ERROR, L"################ Decreasing a_i32ZoomMag100X(%d) to a_i32MaxZoomMag100X(%d)",
                magnification, maximum);
        magnification = maximum;
    }
    // Still reachable when clamp is off. It keeps zero and negative values away from the
    // logarithm.
    if (magnification <= 0) return 0;
    return SliderOf(magnification);
}

// Inverse of MagnificationToSlider. A slider of 1000 gives 1.1 to the power of 10, or 259 in
// hundredths.
int32_t ZRN_Camera::SliderToMagnification(int32_t slider, bool clamp) {
    const int32_t minimum = GetMinZoomSliderPosition();
    const int32_t maximum = GetMaxZoomSliderPosition();
    if (clamp && slider < minimum) {
        ZRN_LOG(ZRN_LOG_ERROR, L"################ Clamping a_i32ZoomSlider(%d) to a_i32MinZoomSlider(%d)", slider,
                minimum);
        slider = minimum;
    } else if (clamp && slider > maximum) {
        ZRN_LOG(ZRN_LOG_ERROR, L"################ Clamping a_i32ZoomSlider(%d) to a_i32MaxZoomSlider(%d)", slider,
                maximum);
        slider = maximum;
    }
    // Both ends are returned exactly because the slider has lost its fraction. With a maximum of
    // 200 the top slider is 727, which the formula below would turn into 199.
    if (slider == minimum) return 100;
    if (slider == maximum) return GetMaxZoomMagnification();
    return static_cast<int32_t>(100.0 * std::pow(1.1, slider / 100.0));
}

// Clamping is off in these getters, so a zoom read beyond the known maximum is reported as it is
// and without a log line.
int32_t ZRN_Camera::GetZoomSliderPosition() { return MagnificationToSlider(GetZoom(), false); }
int32_t ZRN_Camera::GetMaxZoomSliderPosition() { return MagnificationToSlider(GetMaxZoomMagnification(), false); }
int32_t ZRN_Camera::GetMaxOpticalZoomSliderPosition() {
    return MagnificationToSlider(GetOpticalZoomMagnification(), false);
}

// On a logarithmic scale each doubling takes the same distance: 727 - 0 = 727 steps from 1x to 2x.
// It depends on no camera state, so it is computed once.
int32_t ZRN_Camera::GetZoomSliderStepsPerDoubling() {
    static const int32_t steps = SliderOf(200.0) - SliderOf(100.0);
    return steps;
}

// Maps a speed from the caller's range to 1..0xFFFF, rounding to the nearest. In a range of 0 to
// 100, 50 gives (50 * 65535 + 50) / 100 = 32768.
int32_t ZRN_Camera::NormalizeZoomSpeed(int32_t value, int32_t minimum, int32_t maximum) {
    int64_t speed = 0;
    if (minimum == maximum)
        speed = 0;
    else if (minimum == 0 && maximum == 0xFFFF)
        speed = value;
    else if (value <= minimum)
        speed = 0;
    else if (value >= maximum)
        speed = 0xFFFF;
    else
        speed = ((static_cast<int64_t>(value) - minimum) * 0xFFFF + (static_cast<int64_t>(maximum) - minimum) / 2) /
                (static_cast<int64_t>(maximum) - minimum);
    // The lowest result is 1, also for an empty range or a value at or below the minimum. These
    // bounds matter as well for the full range, which is passed through unchecked: 70000 ends as
    // 65535.
    if (speed < 1) speed = 1;
    if (speed > 0xFFFF) speed = 0xFFFF;
    // The result is also stored as the axis's setting, but not marked for writing. SetZoomSpeed
    // does that under the lock, so calling this alone changes the setting without asking for it to
    // be sent.
    if (m_parameters) m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedSetting = static_cast<int32_t>(speed);
    return static_cast<int32_t>(speed);
}

ZRN_Status ZRN_Camera::SetZoomSpeed(int32_t value, int32_t minimum, int32_t maximum) {
    {
        ZRN_Lock lock(m_lock);
        if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        NormalizeZoomSpeed(value, minimum, maximum);
        m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedWriteState = kNotWritten;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetZoomSpeedNormalized(int32_t value) {
    {
        ZRN_Lock lock(m_lock);
        if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        // The value is taken to be on the 1..0xFFFF scale already, so it is only limited and not
        // rescaled.
        if (value < 1) value = 1;
        if (value > 0xFFFF) value = 0xFFFF;
        ZRN_CameraAxisState& zoom = m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM);
        zoom.m_speedSetting = value;
        zoom.m_speedWriteState = kNotWritten;
    }
    return ProcessPending();
}

// Without parameters the answer is the top of the scale.
int32_t ZRN_Camera::GetZoomSpeed() {
    return m_parameters ? m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedSetting.load() : 0xFFFF;
}

// Converts the stored setting back to the caller's range, the reverse of NormalizeZoomSpeed. For 0
// to 100, a setting of 32768 gives (100 * 32768 + 32767) / 65535 = 50, the value it came from.
int32_t ZRN_Camera::GetZoomSpeedScaled(int32_t minimum, int32_t maximum) {
    const int64_t c = GetZoomSpeed();
    if (minimum == 0 && maximum == 0xFFFF) return static_cast<int32_t>(c);
    if (c < 1) return minimum;
    if (c < 0xFFFF)
        return static_cast<int32_t>(minimum + ((static_cast<int64_t>(maximum) - minimum) * c + 0x7FFF) / 0xFFFF);
    return maximum;
}

// Scales the size of the speed and puts the sign back afterwards, so both directions behave alike:
// -32 of 64 becomes -64 of 128. A size at or above inMax gives exactly outMax. Limits below 1 are
// raised to 1, which rules out a division by zero.
int32_t ScaleSpeed(int32_t value, int32_t inMax, int32_t outMax) {
    if (inMax < 1) inMax = 1;
    if (outMax < 1) outMax = 1;
    const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    int64_t scaled = 0;
    if (magnitude >= inMax)
        scaled = outMax;
    else
        scaled = (static_cast<int64_t>(outMax) * magnitude + (outMax / inMax) / 2) / inMax;
    return static_cast<int32_t>(value < 0 ? -scaled : scaled);
}

// Maps linearly, rounds and holds the result within the target ends: 25 from 0..100 to 0..10 is
// (250 + 50) / 100 = 3. The target range may run backwards, but fromMin must be below fromMax. In
// a reversed source range every value meets one of the two end tests and nothing is interpolated.
int32_t MapRange(int32_t value, int32_t fromMin, int32_t fromMax, int32_t toMin, int32_t toMax) {
    // An empty source range gives 0 here, not toMin as in the two float versions below.
    if (fromMin == fromMax) return 0;
    if (fromMin == toMin && fromMax == toMax) return value;
    if (value <= fromMin) return toMin;
    if (value >= fromMax) return toMax;
    const int64_t span = static_cast<int64_t>(fromMax) - fromMin;
    return static_cast<int32_t>(toMin +
                                ((static_cast<int64_t>(toMax) - toMin) * (static_cast<int64_t>(value) - fromMin) + span / 2) /
                                    span);
}

// The bounds may come in either order, so a caller need not sort them.
uint32_t ClampToRange(uint32_t value, uint32_t bound1, uint32_t bound2) {
    const uint32_t low = bound1 < bound2 ? bound1 : bound2;
    const uint32_t high = bound1 < bound2 ? bound2 : bound1;
    return value < low ? low : (value > high ? high : value);
}

// Nothing is clamped: 15 from 0..10 to 0..1 gives 1.5. Callers that need the result inside the
// target range must limit it themselves.
float MapRangeToFloat(float value, float fromMin, float fromMax, float toMin, float toMax) {
    if (fromMin == fromMax) return toMin;
    return toMin + (value - fromMin) / (fromMax - fromMin) * (toMax - toMin);
}

int32_t MapFloatRange(float value, float fromMin, float fromMax, int32_t toMin, int32_t toMax) {
    // Written as a negated comparison so that a NaN bound also ends here, along with a source
    // range too narrow to divide by.
    if (!(std::fabs(fromMax - fromMin) > 1.1920929e-7f)) return toMin;
    const double span = static_cast<double>(toMax) - static_cast<double>(toMin);
    const double mapped = (static_cast<double>(value) - fromMin) / (static_cast<double>(fromMax) - fromMin) * span +
                          static_cast<double>(toMin);
    // A value outside the source range is extrapolated and may not fit an int32_t. Such a result,
    // or a NaN, gives toMin, so the rounding below only gets numbers it can represent.
    if (!(mapped > static_cast<double>(INT32_MIN) && mapped < static_cast<double>(INT32_MAX))) return toMin;
    return static_cast<int32_t>(std::lround(mapped));
}
