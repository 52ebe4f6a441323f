#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 221 on a Cohu link: the video output format, then the wait while the camera restarts
// its video; the analog models are powered off and on for it. Argument: the format 0 to 18.
// No result.
class ZRN_MessageSequenceCohuVideoOutputFormatSet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuVideoOutputFormatSet();
    ~ZRN_MessageSequenceCohuVideoOutputFormatSet() override;

    ZRN_Status RunStep() override;

    static constexpr uint32_t RESTART_WAIT_MS = 6000;
    static constexpr uint32_t POWER_ON_PAUSE_MS = 1000;

private:
    ZRN_Status m_final = ZRN_STATUS_OK;
};
