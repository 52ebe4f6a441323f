#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 64: reads the zoom wide and tele limits (F71C, F71E), stores them in the camera
// parameters (the zoom sequences restore them and the position conversions count from the wide
// limit) and answers the magnification range of the model. Results: 100, the maximum.
class ZRN_MessageSequenceHitachi454RZoomRangeGet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RZoomRangeGet();
    ~ZRN_MessageSequenceHitachi454RZoomRangeGet() override;

    ZRN_Status RunStep() override;

    uint32_t m_wideLimit = 0;
    uint32_t m_teleLimit = 0;
    uint32_t m_minimum = 100;
    uint32_t m_maximum = 100;
};
