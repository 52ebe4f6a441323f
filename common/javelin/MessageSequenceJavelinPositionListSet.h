#pragma once
#include <cstdint>
#include "javelin/MessageSequenceJavelin.h"

// Operation 112 on a Javelin link: the camera model's motion commands. Each axis that stops or
// moves continuously gets one Javelin motion command, in axis order, sent once; relative and
// absolute moves have no Javelin command and are passed over. A failed command ends the
// sequence with its status and the axes after it are not sent.
// Arguments: groups of {axis, mode, speed, position}. No result.
class ZRN_MessageSequenceJavelinPositionListSet : public ZRN_MessageSequenceJavelin {
public:
    static constexpr int32_t AXIS_COUNT = 7;

    ZRN_MessageSequenceJavelinPositionListSet();
    ~ZRN_MessageSequenceJavelinPositionListSet() override;

    ZRN_Status RunStep() override;

private:
    struct Axis {
        int32_t m_mode;
        int32_t m_speed;
        int32_t m_position;
    };
    ZRN_Status ReadArguments();
    // The motion data byte of an axis with its label in the sequence's trace text.
    uint32_t MotionData(int32_t axis);

    Axis m_axes[AXIS_COUNT] = {};
    int32_t m_nextAxis = 0;
};
