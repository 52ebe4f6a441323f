#pragma once
#include <cstdint>
#include <vector>
#include "core/MenuTemplate.h"
#include "core/Status.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// Menus from menu templates. Each command item becomes a QAction carrying its command id
// (ZRN_CommandBinder::GetCommandId), its text (with "\t" before the shortcut shown), disabled
// for GRAYED or INACTIVE, checked for CHECKED, and its status prompt: the part before "\n" of the
// string-table entry with the command's id. Pop-ups become sub-menus titled with their text,
// so placeholder pop-ups ("__DNT__...") are found by position.
class ZRN_MenuBuilder {
public:
    // The template's pop-ups as the bar's menus (a top-level command item as a bar action).
    static ZRN_Status BuildMenuBar(const ZRN_MenuTemplate& menu, QMenuBar* bar);
    // The template's items into a menu: for a context-menu resource, its pop-ups as sub-menus.
    static ZRN_Status BuildMenu(const ZRN_MenuTemplate& menu, QMenu* target);
    static void AddItems(const std::vector<ZRN_MenuItemTemplate>& items, QMenu* target);
    // The sub-menu at a position among a menu's (or bar's) actions, separators counted; null when
    // the position holds no pop-up.
    static QMenu* GetSubMenu(const QWidget* menuOrBar, int32_t position);
    // The first action with the command id, pop-ups searched in order; null when none.
    static QAction* FindCommand(const QWidget* menuOrBar, int32_t id);
};
