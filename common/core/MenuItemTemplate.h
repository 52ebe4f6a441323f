#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One item of a menu template: a command, a separator or a pop-up with its own items.
class ZRN_MenuItemTemplate {
public:
    enum ZRN_eKind : int32_t { ZRN_ITEM_COMMAND = 0, ZRN_ITEM_SEPARATOR = 1, ZRN_ITEM_POPUP = 2 };

    ZRN_eKind m_kind = ZRN_ITEM_COMMAND;
    // With "\t" before the shortcut text, as the menu shows it.
    std::wstring m_text;
    // Command id; 0 for separators and pop-ups.
    int32_t m_id = 0;
    // ZRN_ResourceStyles::MF_* options.
    uint32_t m_flags = 0;
    // The items of a pop-up.
    std::vector<ZRN_MenuItemTemplate> m_items;
};
