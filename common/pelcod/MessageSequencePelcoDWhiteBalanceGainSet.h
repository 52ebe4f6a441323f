#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 228 on a Pelco-D link: one step of the red or blue white balance gain, a stop, or a
// reset of one gain to a value, as the maker's white balance gain command.
// Arguments: gain mode (0 and 1 red, 2 and 3 blue, 4 stop, 9 red reset, 10 blue reset; 1 and 3
// are the pulse forms, which Pelco-D lacks) and a signed value. No result.
class ZRN_MessageSequencePelcoDWhiteBalanceGainSet : public ZRN_MessageSequencePelcoD {
public:
    ZRN_MessageSequencePelcoDWhiteBalanceGainSet();
    ~ZRN_MessageSequencePelcoDWhiteBalanceGainSet() override;

    ZRN_Status RunStep() override;

private:
    int32_t m_gainMode = -1;
    int32_t m_value = 0;
};
