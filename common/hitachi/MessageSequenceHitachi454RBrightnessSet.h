#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 170 (argument: brightness 0..255): maps it onto the model's brightness range and
// writes the register value to the power-on default (E09E, or 1651 on the x35) and to the value
// in effect (FD9E). A model type other than 1, 2 or 11 has no register (103).
class ZRN_MessageSequenceHitachi454RBrightnessSet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RBrightnessSet();
    ~ZRN_MessageSequenceHitachi454RBrightnessSet() override;

    ZRN_Status RunStep() override;

    int32_t m_brightness = 0;  // the brightness in the model's range
    uint32_t m_register = 0;   // its register value
};
