#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 186 on a Pelco-D link: image stabilization off, or on at 10 Hz or 5 Hz, as reserved
// presets of the maker's cameras, each followed by a pause while the camera applies it.
// Argument: mode 0 off, 1 on at 10 Hz, 2 on at 5 Hz. No result.
class ZRN_MessageSequencePelcoDImageStabilizationSet : public ZRN_MessageSequencePelcoD {
public:
    static constexpr uint32_t APPLY_WAIT_MS = 2000;

    ZRN_MessageSequencePelcoDImageStabilizationSet();
    ~ZRN_MessageSequencePelcoDImageStabilizationSet() override;

    ZRN_Status RunStep() override;

private:
    uint32_t m_mode = 0;
};
