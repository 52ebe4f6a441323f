#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 71: the optical zoom position (F714) and the digital magnification (FC91) give the
// magnification x100. Result: the magnification.
class ZRN_MessageSequenceHitachi454RZoomGet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RZoomGet();
    ~ZRN_MessageSequenceHitachi454RZoomGet() override;

    ZRN_Status RunStep() override;

    uint32_t m_opticalPosition = 0;
    uint32_t m_digitalRegister = 0;
    uint32_t m_digital = 100;
    int32_t m_optical = 100;
    uint32_t m_total = 100;
};
