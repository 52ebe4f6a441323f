#pragma once
#include <string>
#include "pelcod/MessageSequencePelcoD.h"

// Operation 130 on a Pelco-D link: names a preset by going to it, writing the name character by
// character into the camera's screen and saving the preset again.
// Arguments: preset index, name (wide text, ASCII only). No result.
class ZRN_MessageSequencePelcoDPresetNameSet : public ZRN_MessageSequencePelcoD {
public:
    ZRN_MessageSequencePelcoDPresetNameSet();
    ~ZRN_MessageSequencePelcoDPresetNameSet() override;

    ZRN_Status RunStep() override;

private:
    uint32_t m_preset = 0;
    std::string m_name;
    int32_t m_count = 0;
    int32_t m_next = 0;
    int32_t m_position = 0;
};
