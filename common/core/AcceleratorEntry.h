#pragma once
#include <cstdint>

// One accelerator: a key (a virtual-key code with FVIRTKEY, else a character), its
// ZRN_ResourceStyles::F* options and the command it sends.
class ZRN_AcceleratorEntry {
public:
    int32_t m_key = 0;
    uint32_t m_flags = 0;
    int32_t m_command = 0;
};
