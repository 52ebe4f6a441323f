#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 166 (argument: IR type 0..2): writes the model's register value to the power-on
// default (F8A4) and to the value in effect (1356). An IR type the model does not know is 200.
class ZRN_MessageSequenceHitachi454RIrTypeSet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RIrTypeSet();
    ~ZRN_MessageSequenceHitachi454RIrTypeSet() override;

    ZRN_Status RunStep() override;

    uint32_t m_register = 0;
};
