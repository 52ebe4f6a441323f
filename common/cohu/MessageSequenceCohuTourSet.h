#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 144 on a Cohu link: the tour stopped, then its presets and its dwells written, one
// character per step. Arguments: the tour index, then a preset and a dwell per step (at most 32
// steps). No result. The replies of the camera are not examined.
class ZRN_MessageSequenceCohuTourSet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuTourSet();
    ~ZRN_MessageSequenceCohuTourSet() override;

    ZRN_Status RunStep() override;

private:
    int32_t m_presets[32] = {};
    int32_t m_dwells[32] = {};
    uint32_t m_tour = 0;
    uint32_t m_stepCount = 0;
};
