/*
 * Scales each side by its own factor: 5 by 0.5 becomes 3.
 */
#include "core/Size.h"
#include <cmath>

void ZRN_Size::Scale(double sx, double sy) {
    m_cx = static_cast<int32_t>(std::round(m_cx * sx));
    m_cy = static_cast<int32_t>(std::round(m_cy * sy));
}
