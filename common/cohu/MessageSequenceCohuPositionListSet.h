#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 112 on a Cohu link: the camera model's motion commands, one Cohu command per message.
// Stops and continuous moves go out first, one axis at a time; then the pan/tilt position move,
// polled until the camera has settled (at most 5000 ms); then the zoom move, polled the same way
// (at most 10000 ms); then the iris and gain positions. A settling wait that runs out is logged
// and the sequence still succeeds. Arguments: groups of {axis, mode, speed, position}.
// No result. The targets are stored as the camera's positions before they are sent.
class ZRN_MessageSequenceCohuPositionListSet : public ZRN_MessageSequenceCohu {
public:
    static constexpr int32_t AXIS_COUNT = 7;
    static constexpr uint32_t PAN_TILT_SETTLE_MS = 5000;
    static constexpr uint32_t ZOOM_SETTLE_MS = 10000;
    static constexpr uint32_t POLL_PAUSE_MS = 500;

    ZRN_MessageSequenceCohuPositionListSet();
    ~ZRN_MessageSequenceCohuPositionListSet() override;

    ZRN_Status RunStep() override;

private:
    struct Axis {
        int32_t m_mode;
        int32_t m_speed;
        int32_t m_position;
        int32_t m_scratch;
    };
    ZRN_Status ReadArguments();
    // The stop or continuous command of the first axis from the cursor on that has one (child
    // null when none is left).
    ZRN_Status NextMotionCommand(ZRN_Message*& child);
    // The pan/tilt position move or the nudges (child null when there is nothing to send).
    ZRN_Status PanTiltCommand(ZRN_Message*& child);
    // The zoom and focus position (child null when there is nothing to send).
    ZRN_Status ZoomCommand(ZRN_Message*& child);
    // The iris (axis 4) or gain (axis 6) position (child null when there is nothing to send).
    ZRN_Status PositionCommand(int32_t axis, ZRN_Message*& child);
    // A poll child (sent once, replies to read, its time-out).
    void PreparePoll(ZRN_Message* child, uint32_t timeouts, uint32_t timeoutMs);

    Axis m_axes[AXIS_COUNT] = {};
    uint32_t m_cursor = 0;
    int32_t m_lastPan = 0;
    int32_t m_lastTilt = 0;
    int32_t m_lastZoom = 0;
    uint32_t m_panTiltTimeouts = 0;
    uint32_t m_zoomTimeouts = 0;
};
