#pragma once
#include <cstdint>
#include "onvifcam/MessageSequenceOnvif.h"

// Position list set (id 112; arguments in groups of four: axis 0 to 6, mode 0 to 5, speed and
// position): continuous moves and stops (modes 1 and 4) go out as ContinuousMove requests, pan
// and tilt in one and zoom with them or alone; relative and absolute moves (modes 2, 3 and 5) go
// out together as one AbsoluteMove, and the camera's axis positions take their targets once it
// succeeded. A target that would start from a position the camera did not report does not go out,
// and the list then ends with that axis's read state (310 not read, 312 read error). Axes 3 to 6
// are accepted and never moved. Speeds are signed 32-bit values. Each request goes out once: the
// camera sends a list that timed out again itself.
class ZRN_MessageSequenceOnvifPositionListSet : public ZRN_MessageSequenceOnvif {
public:
    static constexpr int32_t AXIS_COUNT = 7;

    ZRN_MessageSequenceOnvifPositionListSet();
    ~ZRN_MessageSequenceOnvifPositionListSet() override;

    ZRN_Status RunStep() override;

    // to min + (value - from min) / (from max - from min) x (to max - to min); to min when the
    // from range is empty. No clamping.
    static float MapRangeToUnit(int32_t value, int32_t fromMin, int32_t fromMax, float toMin, float toMax);

private:
    struct Axis {
        int32_t mode = 0;
        int32_t speed = 0;
        int32_t position = 0;
        int32_t unused = 0;
    };

    ZRN_Status ReadArguments();
    // The next ContinuousMove, or none when no group is left.
    ZRN_Status CreateContinuousMove(ZRN_Message*& request);
    // The AbsoluteMove of the relative and absolute moves, or none.
    ZRN_Status CreateAbsoluteMove(ZRN_Message*& request);
    // The targets into the camera's axis positions.
    void StoreTargets();

    Axis m_axes[AXIS_COUNT];
    int32_t m_nextAxis = 0;
    int32_t m_targets[3] = {0, 0, 0};
    bool m_targetSet[3] = {false, false, false};
    // The read state of an axis whose move did not go out since its position is not known (0: none).
    ZRN_Status m_refused = ZRN_STATUS_OK;
};
