#pragma once
#include <cstdint>
#include <string>

class QWidget;

// What the editable list control tells its host when an edit ends: the cell, the data (the chosen
// drop-down entry's item data, -1 for a typed text that no entry has; the check state of a check
// cell; 0 for an edit field) and the text (null for a check cell; valid during the call only).
class ZRN_ListCtrlEditNotify {
public:
    QWidget* m_from = nullptr;
    int32_t m_id = 0;
    int32_t m_code = -98;
    int32_t m_column = -1;
    int32_t m_row = -1;
    int32_t m_data = 0;
    const std::wstring* m_text = nullptr;
};
