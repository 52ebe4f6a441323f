#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 221 on a Pelco-D link: the camera's video output format, then the wait while the
// camera restarts its video (the analog models are powered off and on for it).
// Argument: format index 0 to 18. No result.
class ZRN_MessageSequencePelcoDVideoOutputFormatSet : public ZRN_MessageSequencePelcoD {
public:
    static constexpr uint32_t RESTART_WAIT_MS = 6000;
    static constexpr uint32_t POWER_OFF_WAIT_MS = 2000;
    static constexpr uint32_t POWER_ON_WAIT_MS = 3000;

    ZRN_MessageSequencePelcoDVideoOutputFormatSet();
    ~ZRN_MessageSequencePelcoDVideoOutputFormatSet() override;

    ZRN_Status RunStep() override;
};
