#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/DialogControl.h"

// A dialog template: the window's size and style and its controls in template order (the order
// of creation, of tabbing and of the children).
class ZRN_DialogTemplate {
public:
    int32_t m_id = 0;
    int32_t m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
    uint32_t m_style = 0;
    uint32_t m_exStyle = 0;
    std::wstring m_caption;
    // Point size of the FONT statement; 0 without one. Every face is drawn in the pinned font.
    int32_t m_fontPoints = 0;
    std::wstring m_fontFace;
    std::vector<ZRN_DialogControl> m_controls;

    // The first control with the id, or null.
    const ZRN_DialogControl* FindControl(int32_t id) const {
        for (const ZRN_DialogControl& c : m_controls)
            if (c.m_id == id) return &c;
        return nullptr;
    }
};
