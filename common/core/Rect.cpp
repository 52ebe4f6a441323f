#include "core/Rect.h"
#include <cmath>

void ZRN_Rect::Scale(double sx, double sy) {
    m_left = static_cast<int32_t>(std::round(m_left * sx));
    m_right = static_cast<int32_t>(std::round(m_right * sx));
    m_top = static_cast<int32_t>(std::round(m_top * sy));
    m_bottom = static_cast<int32_t>(std::round(m_bottom * sy));
}
