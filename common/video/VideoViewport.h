#pragma once
#include <cstdint>

// The part of the target a device draws into, with its depth range.
class ZRN_VideoViewport {
public:
    uint32_t m_x = 0;
    uint32_t m_y = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    float m_minZ = 0.0f;
    float m_maxZ = 1.0f;
};
