#pragma once
#include "core/Color.h"

// One vertex of the drawing interface: position, texture coordinates and colour.
class ZRN_VideoDeviceVertex {
public:
    ZRN_VideoDeviceVertex() = default;
    ZRN_VideoDeviceVertex(float x, float y, const ZRN_Color& color) : m_x(x), m_y(y), m_color(color) {}

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    float m_u = 0.0f;
    float m_v = 0.0f;
    ZRN_Color m_color;
};
