#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 128 (argument: preset index below 64). Switches auto focus off (message 99) so that
// the focus registers hold a fixed position, copies the nine lens registers into the preset's
// record at 0x1800 + 18 x index, marks that a preset exists (11E1 bit 7) and sets the record's
// flag to 2 (saved). Auto focus stays off.
class ZRN_MessageSequenceHitachi454RPresetSave : public ZRN_MessageSequenceHitachi454R {
public:
    static constexpr uint32_t LENS_REGISTER_COUNT = 9;

    ZRN_MessageSequenceHitachi454RPresetSave();
    ~ZRN_MessageSequenceHitachi454RPresetSave() override;

    ZRN_Status RunStep() override;

    uint32_t m_index = 0;
    uint32_t m_values[LENS_REGISTER_COUNT] = {};
    uint32_t m_presetInfo = 0;
};
