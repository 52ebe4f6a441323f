#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 67 (arguments: zoom factor 1..23, digital factor 1..12): clears the zoom-by-factor
// state (FDFC) and the command mailbox, then gives the mailbox the command 0x0400 + factor and
// waits for its status: 2 done, 1 an error of the camera (302).
class ZRN_MessageSequenceHitachi454RZoomByX : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RZoomByX();
    ~ZRN_MessageSequenceHitachi454RZoomByX() override;

    ZRN_Status RunStep() override;

    uint32_t m_factor = 0;
    uint32_t m_digitalFactor = 0;
    uint32_t m_mailboxStatus = 0;
};
