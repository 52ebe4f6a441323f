#pragma once
#include <cstdint>

// What the selection holds: how many elements, whether plain texts (texts without an available
// image) and image-showing texts are among them, and whether only one of those two kinds is.
struct ZRN_SelectionDetails {
    int32_t m_count = 0;
    bool m_hasText = false;
    bool m_hasImage = false;
    bool m_singleType = true;
};
