#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 74 (argument: non-zero on, 0 off): switches the continuous digital zoom (FCCB)
// between a read of it and a read of the digital magnification (FC91). The message factory gives
// id 74 to the register codec; this sequence is made only when asked for by its id.
class ZRN_MessageSequenceHitachi454RContinousDigitalSet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RContinousDigitalSet();
    ~ZRN_MessageSequenceHitachi454RContinousDigitalSet() override;

    ZRN_Status RunStep() override;

    uint32_t m_on = 0;
};
