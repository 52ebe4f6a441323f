#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 186 on a Cohu link: the stabilization mode, then (when on) its frequency.
// Argument: 0 off, 1 on at 10 Hz, 2 on at 5 Hz. No result.
class ZRN_MessageSequenceCohuImageStabilizationSet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuImageStabilizationSet();
    ~ZRN_MessageSequenceCohuImageStabilizationSet() override;

    ZRN_Status RunStep() override;

private:
    int32_t m_requested = 0;
};
