#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 112 on a Cohu link: the camera model's motion commands, one Cohu command per message.
// Stops and continuous moves go out first, one axis at a time; then the pan/tilt position move,
// polled until the camera has settled (at most 5000 ms); then the zoom move, polled the same way
// (at most 10000 ms); then the iris and gain positions. A settling wait that runs out is logged
// and the sequence still succeeds. Arguments: groups of {axis, mode, speed, position}.
// No result. An axis takes the position it was sent to once the camera acknowledged the command:
// a list sent again after a time-out works its moves out from where the camera stood. The
// pan/tilt command carries both axes and the zoom command the zoom with the focus, so a relative
// move, and the axis a command carries along where it stands, need the axis's position as the
// camera reported it: without it the command does not go out (the rest of the list does) and
// the list ends with that axis's read state (310 not read, 312 read error).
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
    // Whether the command, which needs the position of the axis (pan, tilt or zoom), would start
    // from a position the camera did not report; such a command is logged (the move names what it
    // carries) and the axes it moves (bit n: axis n) are noted as refused.
    bool StartsUnknown(int32_t axis, const wchar_t* move, uint32_t moving);
    // The axis takes the position sent to it (once the camera acknowledged the command).
    void Sent(int32_t axis, int32_t target);
    // The positions of the command the camera has just acknowledged become the axes' positions.
    void StoreSent();

    Axis m_axes[AXIS_COUNT] = {};
    uint32_t m_cursor = 0;
    int32_t m_lastPan = 0;
    int32_t m_lastTilt = 0;
    int32_t m_lastZoom = 0;
    uint32_t m_panTiltTimeouts = 0;
    uint32_t m_zoomTimeouts = 0;
    // Where the pan/tilt and zoom commands sent the camera (the settling waits look for them).
    int32_t m_panTarget = 0;
    int32_t m_tiltTarget = 0;
    int32_t m_zoomTarget = 0;
    // Whether the pan/tilt command sent positions (a nudge has no target).
    bool m_panTiltPositioned = false;
    // The positions of the command in flight, per axis (valid where m_sent is set).
    int32_t m_sentTargets[AXIS_COUNT] = {};
    bool m_sent[AXIS_COUNT] = {};
    // The read state of an axis whose command did not go out since its position is not known (0: none).
    ZRN_Status m_refused = ZRN_STATUS_OK;
};
