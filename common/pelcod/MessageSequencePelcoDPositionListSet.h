#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 112 on a Pelco-D link: the camera model's motion commands. Stops and continuous
// moves of pan, tilt, zoom, focus and iris go out together in one motion frame; positions of
// pan, tilt and zoom, and the iris and gain positions, go out as commands of their own. A
// continuous zoom first changes the camera's zoom speed when it falls into another band. A
// relative move or a step of pan, tilt or zoom needs the axis's position as the camera reported
// it: without it the axis's command does not go out and the list ends with the axis's read state
// (310 not read, 312 read error).
// Arguments: groups of {axis, mode, speed, position}. No result.
class ZRN_MessageSequencePelcoDPositionListSet : public ZRN_MessageSequencePelcoD {
public:
    static constexpr int32_t AXIS_COUNT = 7;
    // A generic Pelco-D camera need not answer: one try, and this long for its reply.
    static constexpr uint32_t GENERIC_TIMEOUT_MS = 50;

    ZRN_MessageSequencePelcoDPositionListSet();
    ~ZRN_MessageSequencePelcoDPositionListSet() override;

    ZRN_Status RunStep() override;

private:
    struct Axis {
        int32_t m_mode;
        int32_t m_speed;
        int32_t m_position;
    };
    // Gives a child of a generic camera one try and the short time-out.
    void PrepareForGenericCamera(ZRN_Message* child);
    ZRN_Status ReadArguments();
    ZRN_Status BuildMotionFrame(ZRN_Message*& child, bool& counted);
    // Whether the move of the axis (pan, tilt or zoom) would start from a position the camera did
    // not report; such a move is logged and noted as refused.
    bool StartsUnknown(const Axis& a, int32_t axis);

    Axis m_axes[AXIS_COUNT] = {};
    bool m_generic = false;
    // The read state of an axis whose move did not go out since its position is not known (0: none).
    ZRN_Status m_refused = ZRN_STATUS_OK;
    // The axis whose position command is in flight (-1: none) and the position it goes to.
    int32_t m_sentAxis = -1;
    int32_t m_sentTarget = 0;
};
