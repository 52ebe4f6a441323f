#pragma once
#include <cstdint>
#include <vector>
#include "core/MenuItemTemplate.h"

// A menu: its top-level items (for a menu bar, the pop-ups "&File", "&View", ...; for a context
// menu resource, the pop-ups that are shown by position).
class ZRN_MenuTemplate {
public:
    int32_t m_id = 0;
    std::vector<ZRN_MenuItemTemplate> m_items;
};
