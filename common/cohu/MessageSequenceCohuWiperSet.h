#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 215 on a Cohu link: the wiper can only be toggled ("L3"); the latch status tells
// whether it must be. Argument: 0 off, 1 on, 2 one cycle (two toggles). No result.
class ZRN_MessageSequenceCohuWiperSet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuWiperSet();
    ~ZRN_MessageSequenceCohuWiperSet() override;

    ZRN_Status RunStep() override;

private:
    int32_t m_state = -1;
    int32_t m_request = -1;
};
