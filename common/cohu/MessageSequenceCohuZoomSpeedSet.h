#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 247 on a Cohu link: the zoom speed is low or high and can only be toggled ("LL");
// the latch status tells whether it must be. Argument: the normalised speed 1 to 0xFFFF (below
// 0x7FFF low). No result.
class ZRN_MessageSequenceCohuZoomSpeedSet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuZoomSpeedSet();
    ~ZRN_MessageSequenceCohuZoomSpeedSet() override;

    ZRN_Status RunStep() override;

private:
    int32_t m_state = 0;
    int32_t m_request = 0;
};
