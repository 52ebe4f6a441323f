#pragma once
#include <cstdint>
#include <string>

// One control of a dialog template, in the units of the template (dialog units).
class ZRN_DialogControl {
public:
    // The window class: "Static", "Button", "Edit", "ComboBox", "ListBox", "ScrollBar" for the
    // short statements, or the class a CONTROL statement names ("SysListView32", ...).
    std::wstring m_class;
    std::wstring m_text;
    int32_t m_id = 0;
    int32_t m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
    uint32_t m_style = 0;
    uint32_t m_exStyle = 0;
    // Line of the resource text, for messages.
    int32_t m_line = 0;
};
