#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 249 on a Cohu link: the camera's relay of block camera commands on ("Pu") or off
// (the block camera's own frame 81 00 FF, for the block cameras that know it). Argument: non-zero
// on, 0 off. No result.
class ZRN_MessageSequenceCohuCameraPassThroughSet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuCameraPassThroughSet();
    ~ZRN_MessageSequenceCohuCameraPassThroughSet() override;

    ZRN_Status RunStep() override;
};
