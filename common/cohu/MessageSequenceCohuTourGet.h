#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 145 on a Cohu link: one tour read as its block of presets and its block of dwells.
// Argument: the tour index. Results: the tour index, then preset and dwell of every defined step.
class ZRN_MessageSequenceCohuTourGet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuTourGet();
    ~ZRN_MessageSequenceCohuTourGet() override;

    ZRN_Status RunStep() override;

private:
    int32_t m_presets[32] = {};
    int32_t m_dwells[32] = {};
    uint32_t m_tour = 0;
};
