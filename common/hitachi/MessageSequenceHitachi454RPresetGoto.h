#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 129 (argument: preset index below 64). Clears the command mailbox, reads the preset's
// flag (2 saved; 255 not saved, only warned about), gives the mailbox the recall 0x0201 + index
// and polls its status until the camera answers: 2 done, any other value than 0 an error (302).
// Then the continuous digital zoom is switched off (message 74; its outcome is not examined).
class ZRN_MessageSequenceHitachi454RPresetGoto : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RPresetGoto();
    ~ZRN_MessageSequenceHitachi454RPresetGoto() override;

    ZRN_Status RunStep() override;

    uint32_t m_index = 0;
};
