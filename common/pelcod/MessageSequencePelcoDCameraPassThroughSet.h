#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 249 on a Pelco-D link: turns the camera pass-through of the maker's cameras on
// (a reserved preset) or off (the block camera's own disable frame on the camera's port).
// Argument: on/off. No result.
class ZRN_MessageSequencePelcoDCameraPassThroughSet : public ZRN_MessageSequencePelcoD {
public:
    ZRN_MessageSequencePelcoDCameraPassThroughSet();
    ~ZRN_MessageSequencePelcoDCameraPassThroughSet() override;

    ZRN_Status RunStep() override;
};
