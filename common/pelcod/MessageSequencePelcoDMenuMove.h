#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 224 on a Pelco-D link: one move in the camera's on-screen menu, sent as a short pan
// or tilt (or focus near with iris open for enter) followed by a stop.
// Argument: movement 0 left, 1 right, 2 up, 3 down, 4 enter. No result.
class ZRN_MessageSequencePelcoDMenuMove : public ZRN_MessageSequencePelcoD {
public:
    ZRN_MessageSequencePelcoDMenuMove();
    ~ZRN_MessageSequencePelcoDMenuMove() override;

    ZRN_Status RunStep() override;
};
