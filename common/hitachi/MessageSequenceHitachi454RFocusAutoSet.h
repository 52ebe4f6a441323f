#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 99 (argument: 1 auto focus on, 0 off). Auto focus is switched with the camera's
// auto-focus key, never by writing the focus mode: the mode is asked (message 100) and, when it
// differs, the key is pressed, the mode asked again and the key released.
class ZRN_MessageSequenceHitachi454RFocusAutoSet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RFocusAutoSet();
    ~ZRN_MessageSequenceHitachi454RFocusAutoSet() override;

    ZRN_Status RunStep() override;

    uint32_t m_wanted = 0;
};
