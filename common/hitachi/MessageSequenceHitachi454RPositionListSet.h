#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 112 (arguments: groups of axis, mode, speed, position). These cameras move only
// zoom and focus: stops and speeds become key presses (one request per axis, in axis order),
// a zoom to a magnification runs the zoom sequence (message 66); pan, tilt and iris commands are
// logged and ignored. An axis above 6 or a mode above 5 is 200. A relative zoom needs the zoom as
// the camera reported it: without it the zoom does not go out and the list ends with the zoom's
// read state (310 not read, 312 read error). The zoom takes its target once the camera carried it
// out, so that a list sent again after a time-out works its step out from where the lens stood.
class ZRN_MessageSequenceHitachi454RPositionListSet : public ZRN_MessageSequenceHitachi454R {
public:
    static constexpr int32_t AXIS_COUNT = 7;

    ZRN_MessageSequenceHitachi454RPositionListSet();
    ~ZRN_MessageSequenceHitachi454RPositionListSet() override;

    ZRN_Status RunStep() override;

    struct Axis {
        int32_t m_mode;
        int32_t m_speed;
        int32_t m_position;
    };
    Axis m_axes[AXIS_COUNT] = {};
    int32_t m_cursor = 0;

private:
    // Reads the groups of the argument list into the axis entries.
    ZRN_Status ReadCommands();
    // The key request of one axis command (none for an axis or mode without one).
    ZRN_Status KeyRequest(int32_t axis, ZRN_Message*& child);

    bool m_keyRequestOut = false;
    // The zoom sequence in flight and the magnification it goes to.
    bool m_zoomSent = false;
    int32_t m_zoomTarget = 0;
    // The read state of the zoom when its step did not go out since its position is not known (0: none).
    ZRN_Status m_refused = ZRN_STATUS_OK;
};
