#pragma once
#include <cstdint>

class ZRN_Component;

// One grid position after a layout pass: the whole cell (caption bar and insets included) in
// host client coordinates, whether its width and height take a share of spare room, and the
// component that sits there (null for an empty cell).
struct ZRN_ComponentLayoutCell {
    int32_t column = 0;
    int32_t row = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool flexWidth = false;
    bool flexHeight = false;
    bool occupied = false;
    ZRN_Component* component = nullptr;
};
