#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 167: reads the IR type in effect (1356). Result: the IR type (0 for a register
// value the model does not know).
class ZRN_MessageSequenceHitachi454RIrTypeGet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RIrTypeGet();
    ~ZRN_MessageSequenceHitachi454RIrTypeGet() override;

    ZRN_Status RunStep() override;
};
