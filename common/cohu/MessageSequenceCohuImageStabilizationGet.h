#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 187 on a Cohu link: the stabilization mode and its frequency, read one after the
// other. No argument. Result: 0 off, 1 on at 10 Hz, 2 on at 5 Hz.
class ZRN_MessageSequenceCohuImageStabilizationGet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuImageStabilizationGet();
    ~ZRN_MessageSequenceCohuImageStabilizationGet() override;

    ZRN_Status RunStep() override;

private:
    uint32_t m_mode = 0;
    uint32_t m_frequency = 0;
};
