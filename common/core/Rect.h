#pragma once
#include <cstdint>

// A rectangle of four signed edges; right and bottom lie outside it.
class ZRN_Rect {
public:
    ZRN_Rect() = default;
    ZRN_Rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : m_left(left), m_top(top), m_right(right), m_bottom(bottom) {}

    void Set(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        m_left = left;
        m_top = top;
        m_right = right;
        m_bottom = bottom;
    }
    int32_t Width() const { return m_right - m_left; }
    int32_t Height() const { return m_bottom - m_top; }
    bool IsEmpty() const { return m_right <= m_left || m_bottom <= m_top; }
    void Offset(int32_t dx, int32_t dy) {
        m_left += dx;
        m_right += dx;
        m_top += dy;
        m_bottom += dy;
    }
    // Left and right times sx, top and bottom times sy, each rounded half away from zero.
    void Scale(double sx, double sy);
    // Shifts the rectangle into the bounds (left before right, top before bottom); what is still
    // wider or taller than the bounds is then clipped to them.
    void MoveInside(const ZRN_Rect& bounds);
    bool Contains(int32_t x, int32_t y) const { return x >= m_left && x < m_right && y >= m_top && y < m_bottom; }

    bool operator==(const ZRN_Rect& o) const {
        return m_left == o.m_left && m_top == o.m_top && m_right == o.m_right && m_bottom == o.m_bottom;
    }
    bool operator!=(const ZRN_Rect& o) const { return !(*this == o); }

    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
};
