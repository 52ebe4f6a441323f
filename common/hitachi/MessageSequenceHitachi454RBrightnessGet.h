#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 171: reads the brightness in effect (FD9E) and maps the model's brightness range
// onto 0..255. Result: the brightness. A model type other than 1, 2 or 11 has no register (103).
class ZRN_MessageSequenceHitachi454RBrightnessGet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RBrightnessGet();
    ~ZRN_MessageSequenceHitachi454RBrightnessGet() override;

    ZRN_Status RunStep() override;

    int32_t m_brightness = 0;
};
