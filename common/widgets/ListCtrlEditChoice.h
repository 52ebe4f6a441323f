#pragma once
#include <cstdint>
#include <string>

// One entry of the editable list control's drop-down editor: its text and its item data.
class ZRN_ListCtrlEditChoice {
public:
    std::wstring m_text;
    int32_t m_data = 0;
};
