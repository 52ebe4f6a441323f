#pragma once
#include <cstdint>

// One row of a model's zoom table: the distance from the wide end in zoom register units and
// the magnification x100 (100 is 1x).
struct ZRN_ZoomTableRow {
    int32_t m_position;
    int32_t m_magnification;
};
