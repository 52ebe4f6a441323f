/*
 * Turns a list of axis moves into motion commands, one child at a time. Steps 1 and 2 clear m_axes
 * and fill it from the arguments; steps 3 and 4 then alternate, one sending the command for the
 * next axis due and the other checking its outcome. m_nextAxis carries the place in the list from
 * one command to the next. With axes 0 and 2 due, the steps run 1, 2, 3, 4, 3, 4, 3, 5.
 */
#include "javelin/MessageSequenceJavelinPositionListSet.h"
#include "core/LogSite.h"
#include "javelin/MessageJavelin.h"

ZRN_SOURCE_FILE();

namespace {

enum { MODE_STOP = 1, MODE_CONTINUOUS = 4, MODE_LAST = 5 };

// Per axis: the data byte and label of a stop, of a positive and of a negative speed.
struct AxisCodes {
    uint32_t stop, positive, negative;
    const wchar_t *stopLabel, *positiveLabel, *negativeLabel;
};
// Indexed by axis number, so the rows must keep this order. The direction bit 0x40 goes with a
// positive speed for tilt and zoom but with a negative one for pan, focus and iris: tilt up is
// 0x80 + 0x40 + 0x01 = 0xC1, pan right only 0x80.
const AxisCodes kAxisCodes[] = {
    {0x00, 0x80, 0xC0, L"<PanStop>", L"<PanRight>", L"<PanLeft>"},
    {0x01, 0xC1, 0x81, L"<TiltStop>", L"<TiltUp>", L"<TiltDown>"},
    {0x02, 0xC2, 0x82, L"<ZoomStop>", L"<ZoomTele>", L"<ZoomWide>"},
    {0x03, 0x83, 0xC3, L"<FocusStop>", L"<FocusFar>", L"<FocusNear>"},
    {0x04, 0x84, 0xC4, L"<IrisStop>", L"<IrisClose>", L"<IrisOpen>"},
};

}  // namespace

ZRN_MessageSequenceJavelinPositionListSet::ZRN_MessageSequenceJavelinPositionListSet() = default;

ZRN_MessageSequenceJavelinPositionListSet::~ZRN_MessageSequenceJavelinPositionListSet() = default;

ZRN_Status ZRN_MessageSequenceJavelinPositionListSet::ReadArguments() {
    uint32_t count = 0;
    GetArgCount(count);
    for (uint32_t i = 0; i < count; i += 4) {
        uint32_t axis = 0, mode = 0, speed = 0, position = 0;
        ZRN_Status st = GetArgUint(i, axis);
        // axis indexes m_axes below, so its range must be checked first; a repeated axis
        // overwrites its earlier group and gets one command at most.
        if (st == ZRN_STATUS_OK && axis >= AXIS_COUNT) st = ZRN_STATUS_INVALID_PARAMETER;
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 1, mode);
        if (st == ZRN_STATUS_OK && mode > MODE_LAST) st = ZRN_STATUS_INVALID_PARAMETER;
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 2, speed);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 3, position);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_axes[axis] = {static_cast<int32_t>(mode), static_cast<int32_t>(speed), static_cast<int32_t>(position)};
    }
    return ZRN_STATUS_OK;
}

uint32_t ZRN_MessageSequenceJavelinPositionListSet::MotionData(int32_t axis) {
    const Axis& a = m_axes[axis];
    if (axis >= static_cast<int32_t>(sizeof(kAxisCodes) / sizeof(kAxisCodes[0]))) {
        // The sixth and seventh axes have no motion of their own.
        if (a.m_mode == MODE_STOP) m_logText << L"<Stop>";
        return 0x00;
    }
    const AxisCodes& c = kAxisCodes[axis];
    // Only the sign of the speed counts, and 0 is sent as a stop: tilt in mode 4 gives 0x81 for
    // -20 as for -1.
    if (a.m_mode == MODE_STOP || a.m_speed == 0) {
        m_logText << c.stopLabel;
        return c.stop;
    }
    m_logText << (a.m_speed > 0 ? c.positiveLabel : c.negativeLabel);
    return a.m_speed > 0 ? c.positive : c.negative;
}

ZRN_Status ZRN_MessageSequenceJavelinPositionListSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run PositionListSet step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                for (Axis& a : m_axes) a = {0, 0, 0};
                break;
            case 2:
                st = ReadArguments();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                m_nextAxis = 0;
                break;
            case 3: {
                int32_t axis = m_nextAxis;
                while (axis < AXIS_COUNT && m_axes[axis].m_mode != MODE_STOP && m_axes[axis].m_mode != MODE_CONTINUOUS)
                    ++axis;
                if (axis >= AXIS_COUNT) {
                    m_step = 4;  // every axis sent
                    break;
                }
                // Kept before the return, so that the next pass through step 3 starts after this
                // axis.
                m_nextAxis = axis + 1;
                const uint32_t data = MotionData(axis);
                st = CreateCommand(ZRN_MessageJavelin::ZRN_JAVELIN_MOTION, data, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                child->SetMaxTries(1);
                // Moved rather than copied, or the next command would carry this axis's label too.
                MoveLogTextTo(child);
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 4:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                m_step = 2;  // the next axis
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PositionListSet step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
