/*
 * Scales a rectangle or fits it into bounds, changing its edges in place.
 */
#include "core/Rect.h"
#include <cmath>

// Edges are rounded separately: 1 to 4 times 0.5 gives 1 to 2, so width 3 becomes 1.
void ZRN_Rect::Scale(double sx, double sy) {
    m_left = static_cast<int32_t>(std::round(m_left * sx));
    m_right = static_cast<int32_t>(std::round(m_right * sx));
    m_top = static_cast<int32_t>(std::round(m_top * sy));
    m_bottom = static_cast<int32_t>(std::round(m_bottom * sy));
}

void ZRN_Rect::MoveInside(const ZRN_Rect& bounds) {
    if (m_left < bounds.m_left)
        Offset(bounds.m_left - m_left, 0);
    else if (m_right > bounds.m_right)
        Offset(bounds.m_right - m_right, 0);
    if (m_top < bounds.m_top)
        Offset(0, bounds.m_top - m_top);
    else if (m_bottom > bounds.m_bottom)
        Offset(0, bounds.m_bottom - m_bottom);
    // Shifting keeps the size: 0 to 100 in bounds 10 to 50 became 10 to 110, and is cut to 10 to
    // 50 here.
    if (Width() > bounds.Width()) {
        m_left = bounds.m_left;
        m_right = bounds.m_right;
    }
    if (Height() > bounds.Height()) {
        m_top = bounds.m_top;
        m_bottom = bounds.m_bottom;
    }
}
