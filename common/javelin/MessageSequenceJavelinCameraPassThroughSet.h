#pragma once
#include "javelin/MessageSequenceJavelin.h"

// Operation 249 on a Javelin link: the camera's pass-through to its block camera. On is the
// save of the reserved preset 69; off is the block camera's own disable frame (81 00 FF), sent
// raw, for the block camera types that know it (1, 2, 3, 9 and 255, never read); any other
// type only gets a line asking for a reboot. No result.
class ZRN_MessageSequenceJavelinCameraPassThroughSet : public ZRN_MessageSequenceJavelin {
public:
    ZRN_MessageSequenceJavelinCameraPassThroughSet();
    ~ZRN_MessageSequenceJavelinCameraPassThroughSet() override;

    ZRN_Status RunStep() override;
};
