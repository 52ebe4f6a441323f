#pragma once
#include <cstdint>

namespace Geometry {

// A parsed constraint: which terms apply and their factors. A text is a list of terms joined by
// '+': "CX" and "CY" (the width or height grows by that share of the window's change), "X" and
// "Y" (the left or top edge moves by it), each with an optional factor in brackets ("X[.1]",
// 1.0 without one), "x" and "y" (the edge moves by half the change: centred), and any of these
// after "M" (also scaled by new size / initial size). Letters are case-sensitive.
class CConstraint {
public:
    enum : uint16_t {
        GEOMETRY_CX = 0x0001,
        GEOMETRY_CY = 0x0002,
        GEOMETRY_X = 0x0004,
        GEOMETRY_Y = 0x0008,
        GEOMETRY_CENTRE_X = 0x0010,
        GEOMETRY_CENTRE_Y = 0x0020,
        GEOMETRY_M_CX = 0x0100,
        GEOMETRY_M_CY = 0x0200,
        GEOMETRY_M_X = 0x0400,
        GEOMETRY_M_Y = 0x0800,
        GEOMETRY_M_SEEN = 0x8000,  // while parsing only
    };
    static constexpr int32_t GEOMETRY_MAX_TEXT = 255;

    // Parses into this record, which the caller has zeroed: 1, or 0 when a term starts with C
    // followed by neither X nor Y (the record then holds what the earlier terms set). A text
    // longer than 255 characters is refused: 0, the record untouched, and a log line with
    // ZRN_STATUS_INVALID_PARAMETER. M sets the scaled twin of its own term's flags only.
    int Parse(const char* text);

    uint16_t m_flags = 0;
    float m_x = 0;
    float m_y = 0;
    float m_cx = 0;
    float m_cy = 0;
};

}  // namespace Geometry
