#pragma once
#include <cstdint>
#include <vector>

// A toolbar: the size of one button image and the buttons in order. Its picture is the BITMAP
// of the same id, the images of the buttons side by side (separators take none).
class ZRN_ToolBarTemplate {
public:
    int32_t m_id = 0;
    int32_t m_buttonWidth = 0;
    int32_t m_buttonHeight = 0;
    // Command ids; 0 stands for a separator.
    std::vector<int32_t> m_buttons;
};
