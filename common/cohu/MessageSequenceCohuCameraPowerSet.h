#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 172 on a Cohu link: the camera power can only be toggled ("LP"); the latch status
// tells whether it must be. Argument: 1 on, 2 off, 3 power cycle (two toggles). No result.
class ZRN_MessageSequenceCohuCameraPowerSet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuCameraPowerSet();
    ~ZRN_MessageSequenceCohuCameraPowerSet() override;

    ZRN_Status RunStep() override;

private:
    int32_t m_state = 0;
    int32_t m_request = 0;
};
