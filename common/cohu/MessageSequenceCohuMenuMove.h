#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 224 on a Cohu link: a short move in the camera's on-screen menu, then the stop.
// Argument: 0 left, 1 right, 2 up, 3 down, 4 enter. No result.
class ZRN_MessageSequenceCohuMenuMove : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuMenuMove();
    ~ZRN_MessageSequenceCohuMenuMove() override;

    ZRN_Status RunStep() override;

private:
    uint32_t m_move = 0;
};
