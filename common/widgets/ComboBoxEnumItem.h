#pragma once
#include <cstdint>

// A row of an enumeration's table: the value and the string id of its text.
class ZRN_ComboBoxEnumItem {
public:
    int32_t m_value;
    int32_t m_stringId;
};
