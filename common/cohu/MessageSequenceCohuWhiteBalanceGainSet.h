#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 228 on a Cohu link: a red or blue gain change, continuous or stopped again after a
// time. Arguments: the gain mode (0 red, 1 red for a time, 2 blue, 3 blue for a time, 4 stop) and
// the gain step (its sign gives the direction, its size the time in ms, at most 5000). No result.
class ZRN_MessageSequenceCohuWhiteBalanceGainSet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuWhiteBalanceGainSet();
    ~ZRN_MessageSequenceCohuWhiteBalanceGainSet() override;

    ZRN_Status RunStep() override;

    static constexpr uint32_t MAX_CHANGE_MS = 5000;

private:
    int32_t m_gainMode = -1;
    int32_t m_gainStep = 0;
    ZRN_TickTimer m_timer;
};
