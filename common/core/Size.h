#pragma once
#include <cstdint>

// A width and a height (0 and 0 by default).
class ZRN_Size {
public:
    ZRN_Size() = default;
    ZRN_Size(int32_t cx, int32_t cy) : m_cx(cx), m_cy(cy) {}

    // Both members multiplied and rounded half away from zero.
    void Scale(double sx, double sy);

    bool operator==(const ZRN_Size& o) const { return m_cx == o.m_cx && m_cy == o.m_cy; }
    bool operator!=(const ZRN_Size& o) const { return !(*this == o); }

    int32_t m_cx = 0;
    int32_t m_cy = 0;
};
