#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 220 on the HD x20 camera: reads the video output format register (1701) and converts
// it with the model's table. Result: the video output format. A model without the conversion,
// or a register value it does not know, ends the sequence with the conversion's status.
class ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet();
    ~ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet() override;

    ZRN_Status RunStep() override;
};
